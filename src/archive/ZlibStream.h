#pragma once
// A zlib stream in the raw form the zip format stores (no zlib header, no
// trailer of its own), ended whatever happens.
#include <zlib.h>

enum class ZlibWork { Pack, Unpack };

template <ZlibWork work>
class ZlibStream {
public:
    ZlibStream() {
        if constexpr (work == ZlibWork::Pack)
            ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        else
            ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;
    ~ZlibStream() {
        if (!ready_) return;
        if constexpr (work == ZlibWork::Pack)
            deflateEnd(&stream_);
        else
            inflateEnd(&stream_);
    }
    bool Ready() const noexcept { return ready_; }
    z_stream& Stream() noexcept { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};
