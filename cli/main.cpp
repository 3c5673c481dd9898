/*
 * Prepares the process for RunSearchTool: locale, Ctrl-C handler and streams. The handler only
 * stores into a flag, which the tool polls through io.stopFlag.
 */
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <iostream>

#include "search_tool.h"

namespace {

std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler writes it");

extern "C" void OnInterrupt(int) { interrupted.store(1); }

}  // namespace

int main(int argc, char** argv) {
    // A locale that is not installed for every category still gives its number separators.
    if (!std::setlocale(LC_ALL, "")) std::setlocale(LC_NUMERIC, "");

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    std::ios::sync_with_stdio(false);
    quorvel::cli::ToolIo io{std::cin, std::cout, std::cerr, false, {}, nullptr};
    io.errIsTerminal = isatty(STDERR_FILENO) == 1;
    // Must come after setlocale, since it reads the separators of the locale then in force.
    io.format = quorvel::cli::NumberFormatFromLocale();
    io.stopFlag = &interrupted;
    return quorvel::cli::RunSearchTool(std::vector<std::string>(argv + 1, argv + argc), io);
}
