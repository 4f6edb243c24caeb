// Times the decoding of single pictures of real .icns files (tests/data/icns),
// one thread: each picture form the launcher meets (the old run-length one,
// PNG, JPEG 2000) at the sizes it decodes them for, then the whole render of
// each file's icon at 190 pixels (a 95-point cell at pixel ratio 2) and at 95;
// last, the costliest 1,024-pixel JPEG 2000 picture the header check passes
// beside the real one, whole and at the levels covering the grid's sizes.
//
//   bench_icon_entries [REPEATS]
//
// Prints the median time of each, in milliseconds.
#include "icon_bench_setup.h"
#include "platform/linux/icons/icns_file.h"
#include "platform/linux/icons/icns_workspace_image.h"
#include "platform/linux/icons/jpeg2000_picture.h"
#include "support/hostile_bundles.h"

#include <QElapsedTimer>
#include <functional>

namespace {

using platform::linux_impl::IcnsEntry;

double medianMs(int repeats, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return MedianMs(std::move(times));
}

} // namespace

int main(int argc, char** argv)
{
    const OffscreenApplication application(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    const struct {
        const char* file;
        const char* type;
        int atLeast; // 0: whole
        const char* form;
    } entries[] = {
        {"Flycut-jumpcut.icns", "it32", 0, "run-length 128"},
        {"macvim-MacVim-generic.icns", "it32", 0, "run-length 128"},
        {"wezterm-terminal.icns", "it32", 0, "run-length 128"},
        {"Flycut-jumpcut.icns", "il32", 0, "run-length 32"},
        {"Sloth-sloth.icns", "ic07", 0, "PNG 128"},
        {"Sloth-sloth.icns", "ic08", 0, "PNG 256"},
        {"Sloth-sloth.icns", "ic09", 0, "PNG 512"},
        {"Sloth-sloth.icns", "ic05", 0, "ARGB 32"},
        {"wezterm-terminal.icns", "ic08", 0, "JPEG 2000 256"},
        {"wezterm-terminal.icns", "ic09", 0, "JPEG 2000 512"},
        {"wezterm-terminal.icns", "ic09", 256, "JPEG 2000 512, for 256"},
        {"wezterm-terminal.icns", "ic10", 190, "JPEG 2000 1024, for 190"},
    };
    std::printf("%-28s %-6s %-26s %10s\n", "file", "entry", "form", "median ms");
    for (const auto& row : entries) {
        const QByteArray icns = RealIcns(QLatin1String(row.file));
        const std::vector<IcnsEntry> all = platform::linux_impl::ReadIcnsEntries(icns);
        const auto found = std::find_if(all.begin(), all.end(), [&](const IcnsEntry& e) { return e.type == row.type; });
        if (found == all.end()) {
            std::printf("%-28s %-6s %-26s %10s\n", row.file, row.type, row.form, "(not listed)");
            continue;
        }
        bool decoded = true;
        const double ms = medianMs(repeats, [&] {
            decoded = !platform::linux_impl::DecodeIcnsEntry(icns, *found, row.atLeast).isNull() && decoded;
        });
        std::printf("%-28s %-6s %-26s %10.3f%s\n", row.file, row.type, row.form, ms, decoded ? "" : "  (failed)");
    }

    std::printf("\n%-28s %-6s %10s\n", "whole render", "pixels", "median ms");
    for (const char* file : {"Flycut-jumpcut.icns", "macvim-MacVim-generic.icns", "wezterm-terminal.icns",
                             "Sloth-sloth.icns", "gzdoom-zdoom.icns"}) {
        const QByteArray icns = RealIcns(QLatin1String(file));
        for (const int pixels : {95, 190}) {
            const double ms = medianMs(repeats, [&] {
                platform::linux_impl::IcnsWorkspaceImage image(icns, platform::linux_impl::ReadIcnsEntries(icns));
                image.render(pixels);
            });
            std::printf("%-28s %-6d %10.3f\n", file, pixels, ms);
        }
    }

    const QByteArray wezterm = RealIcns(QStringLiteral("wezterm-terminal.icns"));
    QByteArray real;
    for (const IcnsEntry& entry : platform::linux_impl::ReadIcnsEntries(wezterm))
        if (entry.type == "ic10")
            real = wezterm.mid(entry.offset + 8, entry.length - 8);
    const QByteArray costliest = hostile_bundles::CostliestJpeg2000(8, 1.001f);
    std::printf("\n%-44s %-6s %10s\n", "JPEG 2000 1024 px", "for", "median ms");
    for (const auto& picture : {std::pair("real (wezterm-terminal ic10)", real),
                                std::pair("costliest the check passes (8-bit noise)", costliest)}) {
        // Named apart: a lambda cannot capture a structured binding in clang 14.
        const char* const name = picture.first;
        const QByteArray& jp2 = picture.second;
        for (const int atLeast : {0, 280, 190, 95}) {
            bool decoded = true;
            const double ms = medianMs(repeats, [&] {
                decoded = !platform::linux_impl::DecodeJpeg2000(jp2, 1024, atLeast).isNull() && decoded;
            });
            std::printf("%-44s %-6d %10.3f%s\n", name, atLeast, ms, decoded ? "" : "  (failed)");
        }
    }
    return 0;
}
