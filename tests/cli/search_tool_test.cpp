#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "search_tool.h"

namespace quorvel::cli {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "",
            NumberFormat format = {",", "."}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    ToolIo io{in, out, err, false, {}, nullptr};
    io.format = format;
    ToolRun run;
    run.status = RunSearchTool(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

const std::string Sentence = "This sentence contains _____ T's,  ____ N's and ____ vowels.";
const std::string Stars30(30, '*');
const std::string DefaultOutput =
    Sentence + "\n\n" + Stars30 + "\n\n" +
    "\nSolution 1:\n\nThis sentence contains six T's, eight N's and seventeen vowels. \n" + Stars30 +
    "\n" + "\nSolution 2:\n\nThis sentence contains five T's, nine N's and eighteen vowels. \n" +
    Stars30 + "\n";

TEST(SearchTool, ArgumentsAreMemoLines) {
    const ToolRun run = RunTool({Sentence, ""});
    EXPECT_EQ(run.status, FoundSolutions);
    ASSERT_EQ(run.out.rfind(DefaultOutput, 0), 0u) << run.out;
    EXPECT_THAT(run.out.substr(DefaultOutput.size()),
                ::testing::MatchesRegex("40,529 number word combinations were tested  in [0-9]+\\.[0-9] "
                                        "seconds\\.\n"));
    EXPECT_EQ(run.err, "2 solution(s) found\n");
}

TEST(SearchTool, StandardInputGivesTheSameMemo) {
    const ToolRun fromArgs = RunTool({Sentence, ""});
    EXPECT_EQ(RunTool({}, Sentence + "\n\n").out.substr(0, DefaultOutput.size()), DefaultOutput);
    EXPECT_EQ(RunTool({}, Sentence + "\r\n\r\n").out.substr(0, DefaultOutput.size()), DefaultOutput);
    // Feeding the output back in (without its statistics line) gives the same memo again.
    const std::string memo = fromArgs.out.substr(0, DefaultOutput.size());
    EXPECT_EQ(RunTool({}, memo).out.substr(0, DefaultOutput.size()), DefaultOutput);
}

TEST(SearchTool, NoGroupingLocaleAndExitStatusForNoSolution) {
    const ToolRun run = RunTool({"__ Z's and __ Q's, nothing else"}, "", NumberFormat{"", "."});
    EXPECT_EQ(run.status, FoundSolutions);  // one Z and one Q: "one Z's and one Q's"
    // A letter counted more than a hundred times in the template has no number word left.
    const ToolRun none = RunTool({"__ E's " + std::string(101, 'e')}, "", NumberFormat{"", ","});
    EXPECT_EQ(none.status, NoSolution);
    EXPECT_EQ(none.err, "No solution found\n");
    EXPECT_THAT(none.out, ::testing::HasSubstr(" number word combinations were tested  in 0,0 seconds.\n"));
    EXPECT_THAT(RunTool({Sentence}, "", NumberFormat{"", "."}).out,
                ::testing::HasSubstr("\n40529 number word combinations"));
}

TEST(SearchTool, ClassCountMessageGoesToStandardError) {
    const ToolRun run = RunTool({"__ vowels " + std::string(101, 'a')});
    EXPECT_EQ(run.status, NoSolution);
    EXPECT_EQ(run.err, "Text has more than 100 vowels, the maximum allowed\nNo solution found\n");
    EXPECT_THAT(run.out, ::testing::HasSubstr("\n0 number word combinations were tested  in "));
}

TEST(SearchTool, UsageErrorsAndHelp) {
    EXPECT_EQ(RunTool({"--frobnicate"}).status, UsageError);
    EXPECT_THAT(RunTool({"--frobnicate"}).err, ::testing::HasSubstr("unknown option '--frobnicate'"));
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, ::testing::HasSubstr("Usage: quorvel-search"));
    EXPECT_THAT(help.out, ::testing::HasSubstr("Exit status"));
    // After --, a line that looks like an option is a memo line.
    EXPECT_EQ(RunTool({"--", "-- __ T's"}).status, FoundSolutions);
}

TEST(SearchTool, AnyTextIsSafe) {
    const std::string nul("a\0b __ T's\0\r\n", 13);
    for (const std::string& input :
         {std::string(), std::string(5000, '_'), nul, std::string("\xff\xfe\xc3(__ T's"),
          std::string(1 << 20, 'x') + " __ T's\n", std::string("\r\r\n\n\r")}) {
        const ToolRun run = RunTool({}, input);
        EXPECT_TRUE(run.status == FoundSolutions || run.status == NoSolution) << run.err;
        EXPECT_THAT(run.out, ::testing::HasSubstr(" number word combinations were tested  in "));
    }
}

// The real binary: Ctrl-C acts as the Stop button.
TEST(SearchToolProcess, InterruptEndsTheRunAsStopped) {
    const char* binary = std::getenv("QUORVEL_SEARCH");
    if (!binary) GTEST_SKIP() << "QUORVEL_SEARCH is not set";
    std::string hard = "__ vowels, __ consonants";
    for (char c : std::string("EFGHILNORSTUVWXY")) hard += std::string(", __ ") + c + "'s";
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(binary, binary, hard.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) GTEST_SKIP() << "the search finished before Ctrl-C";
    kill(pid, SIGINT);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fromChild[0]);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Interrupted);
    EXPECT_THAT(out, ::testing::HasSubstr(" number word combinations were tested  in "));
}

}  // namespace
}  // namespace quorvel::cli
