/*
 * Runs the search tool mostly in-process: RunTool feeds arguments and input through string streams
 * and captures both outputs with the exit status. One sentence with two known solutions serves as
 * the common example, and the texts expected for it are compared byte for byte, with patterns only
 * where the elapsed time varies. Option parsing is also tested directly. The last test starts the
 * real program in a child process, since a signal has to reach a separate process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "quorvel_version.h"
#include "search_tool.h"
#include "tool_options.h"
#include "long_run_template.h"

namespace quorvel::cli {
namespace {

// A status of -1 means the tool has not returned one.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The number format is given explicitly, so results do not depend on the locale of the machine
// running the tests.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "",
            NumberFormat format = {",", "."}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    // The false says that standard error is not a terminal, which keeps progress lines out of
    // run.err.
    ToolIo io{in, out, err, false, {}, nullptr};
    io.format = format;
    ToolRun run;
    run.status = RunSearchTool(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Each run of underscores is a blank for a number word. In the first solution the T's are in This,
// sentence, contains, T's, eight and seventeen: six, as it says.
const std::string Sentence = "This sentence contains _____ T's,  ____ N's and ____ vowels.";
const std::string Stars30(30, '*');
// Built from the two strings above, so it must stay below them: globals of one file are
// initialised in order. The two line breaks after the sentence come from the memo's second, empty
// line.
const std::string DefaultOutput =
    Sentence + "\n\n" + Stars30 + "\n\n" +
    "\nSolution 1:\n\nThis sentence contains six T's, eight N's and seventeen vowels. \n" + Stars30 +
    "\n" + "\nSolution 2:\n\nThis sentence contains five T's, nine N's and eighteen vowels. \n" +
    Stars30 + "\n";

// On a terminal each progress line says how much of the whole is decided; the last one, after the
// second solution, is where the plain enumeration finds it.
TEST(SearchTool, TerminalProgressShowsTheDecidedShare) {
    std::istringstream in;
    std::ostringstream out, err;
    ToolIo io{in, out, err, true, {",", "."}, nullptr};
    EXPECT_EQ(RunSearchTool({Sentence, ""}, io), FoundSolutions);
    // Each progress line starts with a carriage return and ends with ESC [K, which erases what a
    // longer line before it left over. The same pair clears the last one before the closing
    // message.
    EXPECT_THAT(err.str(), ::testing::MatchesRegex(
                               "(\r[0-9,]+ number word combinations  tested  [0-9]+ %(, about [^\r]+ left)?\x1b\\[K)+"
                               "\r\x1b\\[K2 solution\\(s\\) found\n"));
}

TEST(SearchTool, ArgumentsAreMemoLines) {
    const ToolRun run = RunTool({Sentence, ""});
    EXPECT_EQ(run.status, FoundSolutions);
    // Asks whether the output starts with DefaultOutput. It is an ASSERT because substr below
    // throws when the output is shorter than that.
    ASSERT_EQ(run.out.rfind(DefaultOutput, 0), 0u) << run.out;
    EXPECT_THAT(run.out.substr(DefaultOutput.size()),
                ::testing::MatchesRegex("40,529 number word combinations were tested  in [0-9]+\\.[0-9] "
                                        "seconds\\.\n"));
    EXPECT_EQ(run.err, "2 solution(s) found\n");
}

TEST(SearchTool, StandardInputGivesTheSameMemo) {
    const ToolRun fromArgs = RunTool({Sentence, ""});
    // The second line break stands for the empty second argument. Only the part before the
    // statistics is compared, as the elapsed time differs between runs.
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
    // The "0,0" shows the decimal comma of the format given; the run must be short enough to round
    // to zero.
    EXPECT_THAT(none.out, ::testing::HasSubstr(" number word combinations were tested  in 0,0 seconds.\n"));
    EXPECT_THAT(RunTool({Sentence}, "", NumberFormat{"", "."}).out,
                ::testing::HasSubstr("\n40529 number word combinations"));
}

// More than 100 vowels gives a message of its own, whereas too many of a single letter, as in the
// test above, only ends without a solution.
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

TEST(SearchTool, UsageErrorsExitWithTwoAndSayWhy) {
    // Job counts that are zero, negative, followed by letters or too large for a 32-bit int are
    // refused, as is --jobs with no value after it. Where "--" appears, the "-c" after it is not
    // blamed.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--jobs", "0", Sentence}, "not '0'"},
        {{"--jobs=3x", Sentence}, "not '3x'"},
        {{"--jobs", "99999999999"}, "not '99999999999'"},
        {{"--jobs=-2"}, "not '-2'"},
        {{Sentence, "--jobs"}, "--jobs"},
        {{"--format=xml"}, "text or json, not 'xml'"},
        {{"--format", "[json]"}, "text or json, not '[json]'"},
        {{"-x"}, "unknown option '-x'"},
        // CLI11 alone would take these as memo lines; before -- they are options.
        {{"-5 T's"}, "unknown option '-5 T's'"},
        {{"a", "- b", "--", "-c"}, "unknown option '- b'"},
        {{"- b", "--frobnicate"}, "unknown option '- b'"},  // the first of two is named
    };
    // Every case needs at least one argument, because args.front() labels a failure.
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, UsageError) << c.args.front();
        EXPECT_EQ(run.out, "") << c.args.front();
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.reason));
        EXPECT_THAT(run.err, ::testing::EndsWith("\nTry 'quorvel-search --help'.\n"));
    }
}

TEST(ToolOptions, DefaultsAndGivenValues) {
    std::ostringstream out, err;
    ToolOptions options;
    // An empty result means the options were accepted and the run may go on; nothing is printed in
    // that case.
    EXPECT_EQ(ParseToolOptions({}, options, out, err), std::nullopt);
    EXPECT_EQ(options.format, OutputFormat::Text);
    EXPECT_EQ(options.jobs, DefaultJobs());
    EXPECT_TRUE(options.lines.empty());
    // The "--jobs=2" after "--" is a memo line, so jobs stays 4.
    EXPECT_EQ(ParseToolOptions({"a", "--jobs", "4", "--format=json", "--", "--jobs=2"}, options, out, err),
              std::nullopt);
    EXPECT_EQ(options.format, OutputFormat::Json);
    EXPECT_EQ(options.jobs, 4);
    EXPECT_EQ(options.lines, (std::vector<std::string>{"a", "--jobs=2"}));
    EXPECT_EQ(out.str() + err.str(), "");
}

TEST(SearchTool, VersionComesFromTheProject) {
    // The sentence is given too, to show that --version answers without starting a search.
    const ToolRun run = RunTool({"--version", Sentence});
    EXPECT_EQ(run.status, 0);
    // The version macro must be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(run.out, "quorvel-search " QUORVEL_VERSION "\n");
    EXPECT_THAT(run.out, ::testing::MatchesRegex("quorvel-search [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(run.err, "");
}

// Options may come before, between or after the memo lines. The last set gives --format twice and
// expects text output, so the later one wins.
TEST(SearchTool, OptionsMayStandAmongLinesAndLinesStayWhole) {
    const ToolRun plain = RunTool({Sentence, ""});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--jobs", "4", Sentence, ""}, {Sentence, "--jobs=1", ""},
          {Sentence, "", "--format=text"}, {"--format=json", "--format", "text", Sentence, ""}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, FoundSolutions);
        EXPECT_EQ(run.out.substr(0, DefaultOutput.size()), DefaultOutput);
    }
    // Text CLI11 would read as a list ("[a,b]") or an empty list ("{}") is a memo line as typed.
    const ToolRun list = RunTool({"[__ T's, x]", "{}", "\x01[y]"});
    EXPECT_THAT(list.out, ::testing::StartsWith("[__ T's, x]\n{}\n\x01[y]\n*****"));
    // Only the first "--" ends the options; the second is an ordinary memo line, and so is "-x"
    // after it.
    const ToolRun afterMarker = RunTool({"--", "[__ T's]", "--", "-x"});
    EXPECT_THAT(afterMarker.out, ::testing::StartsWith("[__ T's]\n--\n-x\n*****"));
}

TEST(SearchTool, JsonHasOneObjectPerSolutionThenTheSummary) {
    const ToolRun run = RunTool({"--format=json", Sentence, ""});
    EXPECT_EQ(run.status, FoundSolutions);
    const std::string solutions =
        R"({"type":"solution","number":1,"sentence":"This sentence contains six T's, eight N's and seventeen vowels. ",)"
        R"("counts":[{"counted":"vowels","value":17},{"counted":"T","value":6},{"counted":"N","value":8}]})"
        "\n"
        R"({"type":"solution","number":2,"sentence":"This sentence contains five T's, nine N's and eighteen vowels. ",)"
        R"("counts":[{"counted":"vowels","value":18},{"counted":"T","value":5},{"counted":"N","value":9}]})"
        "\n";
    // Must hold before the rest is cut off below, since substr throws past the end. Within each
    // solution the vowels come first, then T and N.
    ASSERT_EQ(run.out.substr(0, solutions.size()), solutions);
    // The braces stand in brackets because a bare one would be read as a repeat count. The steps
    // carry no comma, although RunTool's default format groups with one.
    EXPECT_THAT(run.out.substr(solutions.size()),
                ::testing::MatchesRegex(R"([{]"type":"summary","steps":40529,"seconds":[0-9]+\.[0-9]{3},)"
                                        R"("solutions":2,"stopped":false,"searched":true[}])" "\n"));
    EXPECT_EQ(run.err, "2 solution(s) found\n");
}

TEST(SearchTool, JsonCarriesTheRunsMessagesAndNoMemoText) {
    // The class-count message stops the run before any search, with the grouping locale in force.
    const ToolRun run = RunTool({"--format=json", "__ vowels " + std::string(101, 'a')});
    EXPECT_EQ(run.status, NoSolution);
    // "searched" is false because the run ended before the search, which tells it apart from a
    // search that found nothing.
    EXPECT_EQ(run.out,
              "{\"type\":\"message\",\"text\":\"Text has more than 100 vowels, the maximum allowed\"}\n"
              "{\"type\":\"summary\",\"steps\":0,\"seconds\":0.000,\"solutions\":0,\"stopped\":false,"
              "\"searched\":false}\n");
    // The message also goes to standard error, so JSON output does not hide it from someone at the
    // terminal.
    EXPECT_EQ(run.err, "Text has more than 100 vowels, the maximum allowed\nNo solution found\n");
    // 1,000 steps and more: no thousands separator, the JSON number stays a number.
    const ToolRun big = RunTool({"--format=json", Sentence}, "", NumberFormat{".", ","});
    // This format would write 40.529 in text output; in JSON that would be a different number.
    EXPECT_THAT(big.out, ::testing::HasSubstr("\"steps\":40529,\"seconds\":"));
    EXPECT_THAT(big.out, ::testing::Not(::testing::HasSubstr("****")));
}

TEST(SearchTool, HelpNamesEveryOption) {
    const ToolRun help = RunTool({"-h"});
    EXPECT_EQ(help.status, 0);
    // By shell convention 130 is 128 plus 2, the number of SIGINT.
    for (const char* text : {"--version", "--format=text|json", "--jobs N", "number of threads for the search",
                             "\"type\":\"summary\"", "standard error", "LC_NUMERIC", "Ctrl-C", "130"})
        EXPECT_THAT(help.out, ::testing::HasSubstr(text));
}

TEST(SearchTool, AnyTextIsSafe) {
    // The length is given because a plain literal would end at the first NUL; it counts 13 bytes,
    // both NULs and the final CR LF included.
    const std::string nul("a\0b __ T's\0\r\n", 13);
    // Covers empty input, one very long blank, NUL bytes, invalid UTF-8, a line of a mebibyte and
    // mixed line breaks. Whether a solution exists does not matter, only that the run ends
    // normally with its statistics.
    for (const std::string& input :
         {std::string(), std::string(5000, '_'), nul, std::string("\xff\xfe\xc3(__ T's"),
          std::string(1 << 20, 'x') + " __ T's\n", std::string("\r\r\n\n\r")}) {
        const ToolRun run = RunTool({}, input);
        EXPECT_TRUE(run.status == FoundSolutions || run.status == NoSolution) << run.err;
        EXPECT_THAT(run.out, ::testing::HasSubstr(" number word combinations were tested  in "));
    }
}

// The real binary: Ctrl-C acts as the Stop button.
struct ChildRun {
    // The child ended before the signal was sent, so the run says nothing about interrupting.
    bool finishedEarly = false;
    // Stays -1 when the child could not be started or was killed by a signal instead of exiting.
    int status = -1;
    std::string out;
};

// Starts the program with its input and output on pipes, lets it work for a moment, sends SIGINT,
// then collects the remaining output and the exit status.
ChildRun InterruptAfterAWhile(const char* binary, const std::vector<std::string>& args) {
    // execv wants a null-terminated array of char pointers. They point into args, which must stay
    // unchanged until the child has called execv.
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int toChild[2], fromChild[2];
    ChildRun run;
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // While the child itself held this write end, its standard input would never reach its
        // end.
        close(toChild[1]);
        close(fromChild[0]);
        execv(binary, argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; 127 is the shell's status for a command that was not found.
        _exit(127);
    }
    close(toChild[0]);
    close(toChild[1]);
    // Without this the read loop below would wait for ever, as a pipe ends only when every write
    // end is closed.
    close(fromChild[1]);
    // Gives the program time to start and get into its search; a SIGINT that came before it
    // handles the signal would simply kill it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // WNOHANG returns 0 while the child still runs. A match means it has ended and been collected,
    // so its pid must not be signalled any more.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        run.finishedEarly = true;
        close(fromChild[0]);
        return run;
    }
    kill(pid, SIGINT);
    char buffer[4096];
    // Reads to the end before waiting: a child blocked on a full pipe could not exit.
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
    close(fromChild[0]);
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

TEST(SearchToolProcess, InterruptEndsTheRunAsStopped) {
    const char* binary = std::getenv("QUORVEL_SEARCH");
    // The path of the program comes from the environment; without it there is nothing to start.
    if (!binary) GTEST_SKIP() << "QUORVEL_SEARCH is not set";
    const std::string hard = testing::LongRunTemplate;
    const struct {
        std::vector<std::string> args;
        const char* summary;
    } cases[] = {
        {{hard}, " number word combinations were tested  in "},
        {{"--format=json", hard}, "\"solutions\":0,\"stopped\":true,\"searched\":true}\n"},
    };
    for (const auto& c : cases) {
        const ChildRun run = InterruptAfterAWhile(binary, c.args);
        if (run.finishedEarly) GTEST_SKIP() << "the search finished before Ctrl-C";
        // The program must catch the signal and exit by itself with this status, after writing its
        // statistics or summary.
        EXPECT_EQ(run.status, Interrupted);
        EXPECT_THAT(run.out, ::testing::HasSubstr(c.summary));
    }
}

}  // namespace
}  // namespace quorvel::cli
