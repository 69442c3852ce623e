// Stands in for the program in the MilkDrop tests:
//   --milkdrop-child RING PRESETS   the player's program as the controller starts it: appends its
//                                   arguments to $QF_MILKDROP_ARGUMENTS_LOG, then waits to be ended
//                                   (or exits at once with $QF_MILKDROP_EXIT_STATUS when set, first
//                                   reporting $QF_MILKDROP_REPORTED_PRESET as its last preset; with
//                                   $QF_MILKDROP_IGNORE_TERM set, a termination request is ignored)
//   --run-child RING PRESETS LIBRARY the real child with the named projectM library ("-": none)
//   --parent RING PRESETS LIBRARY   starts --run-child, prints the child's process id, then waits
#include "app/milkdrop/MilkdropChild.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillfernTests"));
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--milkdrop-child") {
        if (std::getenv("QF_MILKDROP_IGNORE_TERM") != nullptr) {
            std::signal(SIGTERM, SIG_IGN);
        }
        if (const char* log = std::getenv("QF_MILKDROP_ARGUMENTS_LOG")) {
            std::ofstream out(log, std::ios::app);
            for (int i = 1; i < argc; ++i) {
                out << argv[i] << (i + 1 < argc ? "\t" : "\n");
            }
        }
        if (const char* preset = std::getenv("QF_MILKDROP_REPORTED_PRESET"); preset != nullptr && argc > 2) {
            std::ofstream(qf::MilkdropChild::presetReportPath(argv[2])) << preset;
        }
        if (const char* status = std::getenv("QF_MILKDROP_EXIT_STATUS")) {
            return std::atoi(status);
        }
        while (true) {
            ::pause();
        }
    }
    if (mode == "--run-child" && argc == 5) {
        const std::string_view library = argv[4];
        qf::MilkdropChild::run(argv[2], argv[3],
                               library == "-" ? std::nullopt : std::optional<std::filesystem::path>(argv[4]));
    }
    if (mode == "--parent" && argc == 5) {
        const pid_t child = ::fork();
        if (child == 0) {
            char runChild[] = "--run-child";
            char* arguments[] = {argv[0], runChild, argv[2], argv[3], argv[4], nullptr};
            ::execv("/proc/self/exe", arguments);
            ::_exit(127);
        }
        std::printf("%d\n", static_cast<int>(child));
        std::fflush(stdout);
        while (true) {
            ::pause();
        }
    }
    return 64;
}
