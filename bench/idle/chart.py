"""The idle-cost chart: CPU, wake-ups and resident memory of every program, side by side."""

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Patch  # noqa: E402

TARNLOW = "#2a7ab0"
PEER = "#b8b8b8"


def draw(results, path, title):
    results = list(reversed(results))  # the first program on top
    labels = [r["label"] for r in results]
    colours = [TARNLOW if r["tarnlow"] else PEER for r in results]
    panels = (("cpu_ns_ms_s", "CPU, ms per s"), ("wakeups_s", "wake-ups per s"),
              ("rss_mb", "resident memory, MB"))
    figure, axes = plt.subplots(1, len(panels), figsize=(11, 0.32 * len(results) + 1.2),
                                sharey=True)
    for axis, (key, heading) in zip(axes, panels):
        values = [r[key] for r in results]
        bars = axis.barh(range(len(results)), values, color=colours)
        axis.set_title(heading, fontsize=9)
        axis.tick_params(labelsize=8)
        axis.spines[["top", "right"]].set_visible(False)
        axis.set_xlim(0, max(values) * 1.25)
        for bar, value in zip(bars, values):
            axis.text(bar.get_width(), bar.get_y() + bar.get_height() / 2, f" {value:.2f}" if value < 1 else f" {value:.1f}",
                      va="center", fontsize=7)
    axes[0].set_yticks(range(len(results)), labels)
    # A line between the Qt group and the Wine group.
    groups = [r["group"] for r in results]
    for i in range(1, len(groups)):
        if groups[i] != groups[i - 1]:
            for axis in axes:
                axis.axhline(i - 0.5, color="#606060", linewidth=0.6)
    figure.legend(handles=[Patch(color=TARNLOW, label="Tarnlow"), Patch(color=PEER, label="peer")],
                  loc="upper right", fontsize=8, frameon=False, ncol=2)
    figure.suptitle(title, fontsize=9, x=0.01, ha="left")
    figure.tight_layout()
    figure.savefig(path, dpi=80)
    plt.close(figure)
