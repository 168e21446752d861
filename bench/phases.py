"""Where a start's time goes: reads the lines that bench_phases and the bare
programs append to phases.txt ("moment: step ms step ms ..."), and prints,
for the lines of one moment, each step in the order it ended with the median
of its end (ms after the process was created) and of its length (ms since
the step before it ended)."""
import statistics
import sys


def main(title, path, moment):
    runs = []
    try:
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                if line.startswith(moment + ":"):
                    words = line.split(":", 1)[1].split()
                    runs.append([(words[i], float(words[i + 1])) for i in range(0, len(words) - 1, 2)])
    except FileNotFoundError:
        return
    if not runs:
        return
    steps = []
    for name, _ in runs[0]:
        ends, lengths = [], []
        for run in runs:
            names = [step for step, _ in run]
            if name in names:
                i = names.index(name)
                ends.append(run[i][1])
                lengths.append(run[i][1] - (run[i - 1][1] if i else 0.0))
        steps.append(f"{name.replace('_', ' ')} {statistics.median(ends):.0f} "
                     f"(+{statistics.median(lengths):.1f})")
    print(f"{title}, {len(runs)} runs, each step's end in ms after the process was created "
          f"(+ its length), medians: " + "; ".join(steps))


if __name__ == "__main__":
    main(*sys.argv[1:4])
