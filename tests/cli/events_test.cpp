// --events: a run told line by line for test sequencers. Every line is a JSON
// object of format 1 in valid UTF-8, the run begins with "start" and ends with
// "summary", each port's events come in the order they happened, progress
// comes at a bounded rate, and a run refused before it began is one "error".
#include <csignal>
#include <map>
#include <sstream>

#include "cli_fixture.h"
#include "records/safe_text.h"

namespace clitest {
namespace {

class Events : public CliTest {
protected:
    // Each line parsed, after checking it is one valid UTF-8 JSON object of format 1.
    static std::vector<Json> Lines(const std::string& out) {
        std::vector<Json> lines;
        std::istringstream in(out);
        double lastT = 0;
        for (std::string line; std::getline(in, line);) {
            EXPECT_EQ(records::ValidUtf8(line), line) << "not UTF-8: " << line;
            const std::optional<Json> parsed = ParseJson(line);
            EXPECT_TRUE(parsed && parsed->kind == Json::Kind::Object) << line;
            if (!parsed) continue;
            EXPECT_EQ((*parsed)["v"].Int(), 2) << line;
            EXPECT_GE((*parsed)["t"].number, lastT) << line;
            lastT = (*parsed)["t"].number;
            lines.push_back(*parsed);
        }
        return lines;
    }
    static std::vector<std::string> Kinds(const std::vector<Json>& lines, const std::string& port) {
        std::vector<std::string> kinds;
        for (const Json& line : lines)
            if (line["port"].string == port) kinds.push_back(line["event"].string);
        return kinds;
    }
};

TEST_F(Events, TwoBoardsAreToldStepByStepInChinese) {
    const std::string bin = Write("app.bin", Pattern(0x2000, 61));
    sim::TargetConfig paced;
    paced.paced = true;  // slow enough that progress is seen on the way
    sim::VirtualTarget& a = Start(paced);
    sim::VirtualTarget& b = Start(paced);
    const Finished run = RunKelpie({"update", "-p", "RZ-310", "-P", a.PortPath(), "-P", b.PortPath(), "--no-lock",
                                    "--lang", "zh", "--baud", "38400", "--events", bin});
    ASSERT_EQ(run.ended.status, 0) << run.err;
    EXPECT_NE(run.err.find("更新芯片"), std::string::npos) << "people's lines go to standard error";
    const std::vector<Json> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines.front()["event"].string, "start");
    EXPECT_EQ(lines.front()["command"].string, "update");
    EXPECT_EQ(lines.front()["ports"].Size(), 2u);
    EXPECT_EQ(lines.front()["image"]["size"].Int(), 0x2000);
    EXPECT_EQ(lines.back()["event"].string, "summary");
    EXPECT_EQ(lines.back()["passed"].Int(), 2);
    EXPECT_EQ(lines.back()["exitStatus"].Int(), 0);

    for (const sim::VirtualTarget* target : {&a, &b}) {
        const std::string port = target->PortPath();
        SCOPED_TRACE(port);
        const std::vector<std::string> kinds = Kinds(lines, port);
        ASSERT_GE(kinds.size(), 4u) << run.out;
        EXPECT_EQ(kinds.front(), "pass");
        EXPECT_EQ(kinds[1], "waiting");
        EXPECT_EQ(kinds.back(), "result");
        std::vector<std::string> steps;
        std::vector<std::pair<double, long long>> progress;
        for (const Json& line : lines) {
            if (line["port"].string != port) continue;
            if (line["event"].string == "step") steps.push_back(line["step"].string);
            if (line["event"].string == "progress") progress.emplace_back(line["t"].number, line["percent"].Int());
            if (line["event"].string == "note") EXPECT_FALSE(line["text"].string.empty());
            if (line["event"].string == "result") {
                EXPECT_EQ(line["name"].string, "ResultPass");
                EXPECT_EQ(line["text"].string, "成功") << "the run's language";
                EXPECT_EQ(line["pass"].Int(), 1);
            }
        }
        ASSERT_GE(steps.size(), 4u);
        EXPECT_EQ(steps[0], "handshake");
        EXPECT_EQ(steps[1], "rate 38400");
        EXPECT_NE(std::find(steps.begin(), steps.end(), "erase"), steps.end());
        EXPECT_NE(std::find(steps.begin(), steps.end(), "block 1"), steps.end());
        ASSERT_GE(progress.size(), 2u) << "a paced update is seen on its way";
        for (size_t k = 1; k < progress.size(); ++k) {
            EXPECT_GE(progress[k].second, progress[k - 1].second);
            if (progress[k].second < 100) EXPECT_GE(progress[k].first - progress[k - 1].first, 0.249);
        }
    }
}

TEST_F(Events, ADumpAndAStopAreToldToo) {
    sim::VirtualTarget& target = Start();
    const Finished dump = RunKelpie({"dump", "-p", "RZ-310", "-P", target.PortPath(), "--events"});
    ASSERT_EQ(dump.ended.status, 0) << dump.err;
    const std::vector<Json> lines = Lines(dump.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front()["command"].string, "dump");
    EXPECT_FALSE(lines.front().Has("image"));
    const Json& result = lines[lines.size() - 2];
    EXPECT_EQ(result["event"].string, "result");
    EXPECT_EQ(result["data"].string.size(), 512u) << "the block read, as in --json";

    sim::TargetConfig silent;
    silent.silent = true;
    sim::VirtualTarget& quiet = Start(silent);
    KelpieProcess kelpie({"info", "-p", "RZ-310", "-P", quiet.PortPath(), "--events"});
    ASSERT_TRUE(kelpie.WaitForOutput("\"event\":\"waiting\""));
    kelpie.Signal(SIGINT);
    EXPECT_EQ(kelpie.Wait().status, 3);
    const std::vector<std::string> kinds = Kinds(Lines(kelpie.Out()), quiet.PortPath());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "stopping"), kinds.end()) << kelpie.Out();
    EXPECT_EQ(kinds.back(), "result");
    EXPECT_NE(kelpie.Out().find("\"event\":\"summary\",\"passed\":0,\"failed\":0,\"stopped\":1"),
              std::string::npos)
        << kelpie.Out();
}

// A reader that went away (a pipe into `head -1`) ends a run that would
// otherwise go on forever: the board in hand finishes, no further one starts,
// and the exit status says the output was lost.
TEST_F(Events, AReaderThatLeftEndsTheRunBeforeTheNextBoard) {
    const std::string bin = Write("app.bin", Pattern(3000, 71));
    sim::TargetConfig config;
    config.freshBoardAfterFinish = true;
    sim::VirtualTarget& target = Start(config);
    const std::string line = "'" KELPIE_PATH "' update -p RZ-310 -P '" + target.PortPath() +
                             "' --no-lock --no-log --repeat forever --events '" + bin +
                             "' | head -1; exit ${PIPESTATUS[0]}";
    const Finished run = RunKelpie({"-c", line}, RunOptions().WithProgram("/bin/bash"));
    ASSERT_TRUE(run.ended.exited) << run.err;
    EXPECT_EQ(run.ended.status, 74) << run.err;
    EXPECT_NE(run.out.find("\"event\":\"start\""), std::string::npos) << run.out;
    // Each board that began was finished; a second at most, when the reader
    // left only after the first board's lines had all gone into the pipe.
    EXPECT_LE(target.SessionCount(), 2u);
}

TEST_F(Events, ARunRefusedBeforeItBeganIsOneErrorLine) {
    sim::VirtualTarget& target = Start();
    const std::string port = target.PortPath();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"update", "-p", "RZ-310", "-P", port, "--events", "--json", "x.bin"}, 64, "--json and --events"},
        {{"update", "-p", "RZ-999", "-P", port, "--events", "x.bin"}, 64, "no part 'RZ-999'"},
        {{"update", "-p", "RZ-310", "-P", port, "--events", dir_.File("missing.bin")}, 65, "missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Finished run = RunKelpie(c.args);
        EXPECT_EQ(run.ended.status, c.status) << run.err;
        const std::vector<Json> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        EXPECT_EQ(lines[0]["event"].string, "error");
        EXPECT_NE(lines[0]["error"].string.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(lines[0]["exitStatus"].Int(), c.status);
    }
    EXPECT_EQ(target.SessionCount(), 0u) << "no board was touched";
}

}  // namespace
}  // namespace clitest
