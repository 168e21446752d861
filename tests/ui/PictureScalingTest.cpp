// Scaling a picture down between its stored sizes: area-averaged on
// premultiplied pixels, so a scaled picture keeps its colours, its weight and
// clean transparent edges.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ui/Picture.h"

namespace {
using Pixel = std::array<BYTE, 4>;  // blue, green, red, alpha; premultiplied

std::vector<Pixel> Scaled(const std::vector<Pixel>& from, int width, int height, int toWidth, int toHeight) {
    std::vector<Pixel> to(static_cast<size_t>(toWidth) * toHeight, Pixel{7, 7, 7, 7});
    ScalePixelsDown(from[0].data(), width, height, to[0].data(), toWidth, toHeight);
    return to;
}

TEST(PictureScalingTest, EachNewPixelIsTheMeanOfTheOldOnesUnderItByTheirCoveredShare) {
    struct Case {
        const char* what;
        std::vector<Pixel> from;
        int width, height, toWidth, toHeight;
        std::vector<Pixel> expected;
    };
    const Pixel clear{0, 0, 0, 0};
    const Pixel red{0, 0, 255, 255};
    const Case cases[] = {
        {"the same size: kept as it is", {{1, 2, 3, 4}, {5, 6, 7, 8}}, 2, 1, 2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {"2 x 2 to one: the mean of four",
         {{0, 0, 0, 0}, {40, 80, 120, 160}, {80, 80, 80, 80}, {200, 200, 200, 200}}, 2, 2, 1, 1,
         {{80, 90, 100, 110}}},
        // Three to two: the middle pixel lies half under each new one, so
        // each new pixel is (its whole neighbour + half the middle) / 1.5.
        {"three to two across", {{0, 0, 0, 90}, {90, 90, 90, 90}, {180, 180, 180, 90}}, 3, 1, 2, 1,
         {{30, 30, 30, 90}, {150, 150, 150, 90}}},
        {"three to two down", {{0, 0, 0, 90}, {90, 90, 90, 90}, {180, 180, 180, 90}}, 1, 3, 1, 2,
         {{30, 30, 30, 90}, {150, 150, 150, 90}}},
        // An opaque red pixel beside a clear one: half as opaque and as red,
        // no darker and no other colour.
        {"an edge into transparency", {red, clear}, 2, 1, 1, 1, {{0, 0, 128, 128}}},
        {"across only", {red, clear, red, clear}, 2, 2, 1, 2, {{0, 0, 128, 128}, {0, 0, 128, 128}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scaled(c.from, c.width, c.height, c.toWidth, c.toHeight), c.expected) << c.what;
}

TEST(PictureScalingTest, KeepsAFlatColourFlatAndColoursWithinTheirAlphaAtTheLogosScales) {
    // The logo's stored 256 pixels down to 224 (168 DPI), 200 (150 DPI) and
    // 132: a flat colour stays that colour everywhere, and a picture of
    // premultiplied pixels gives premultiplied pixels (no channel above alpha).
    for (int to : {224, 200, 132}) {
        const std::vector<Pixel> flat(256 * 256, Pixel{60, 110, 26, 255});
        for (const Pixel& pixel : Scaled(flat, 256, 256, to, to)) ASSERT_EQ(pixel, (Pixel{60, 110, 26, 255})) << to;

        std::vector<Pixel> varied(256 * 256);
        for (size_t i = 0; i < varied.size(); ++i) {
            const BYTE alpha = static_cast<BYTE>((i * 37) % 256);
            varied[i] = {static_cast<BYTE>(alpha * ((i / 3) % 5) / 4), static_cast<BYTE>(alpha / 2), alpha, alpha};
        }
        for (const Pixel& pixel : Scaled(varied, 256, 256, to, to))
            ASSERT_TRUE(pixel[0] <= pixel[3] && pixel[1] <= pixel[3] && pixel[2] <= pixel[3]) << to;
    }
}
}  // namespace
