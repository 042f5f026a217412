#pragma once
// Another workstation on the data folder: the broker's test program
// (data/access/tests/DbAccessProbe) in a process of its own, naming a
// workstation of its own and keeping its locks to itself, as a second
// workstation does on a share whose client keeps locks to itself. Header
// only; the test target depends on DbAccessProbe.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace beacon::testing {

class OtherWorkstation {
public:
    // Results the probe prints, as 0x%08x.
    static constexpr const char* kOpened = "0x00000000";
    static constexpr const char* kRefused = "0x8fea0008";

    // `what`: "hold" (opens, stores a patient at each line, closes at the
    // end of its input), "save" (opens, stores one, closes) or "starts"
    // (at each line opens and closes again, as a start that is refused or
    // ends at once).
    OtherWorkstation(const std::string& what, const std::string& workstation)
    {
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("BEACON_TEST_WORKSTATION=", 0) != 0 && entry.rfind("BEACON_TEST_LOCKS_PER_PROCESS=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("BEACON_TEST_WORKSTATION=" + workstation);
        env.push_back("BEACON_TEST_LOCKS_PER_PROCESS=1");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* bin = std::getenv("BEACON_BIN_DIR");
        const std::string program = std::string(bin ? bin : ".") + "/../tests/DbAccessProbe";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execle(program.c_str(), program.c_str(), what.c_str(), nullptr, envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = ::fdopen(out[0], "r");
    }
    ~OtherWorkstation() { end(); }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    pid_t pid() const { return pid_; }
    // The next line it printed: a result, or "" once it ended.
    std::string line()
    {
        char text[64] = {};
        if (!output_ || !std::fgets(text, sizeof text, output_)) return "";
        return std::string(text).substr(0, 10);
    }
    // Sends a line: a "hold" probe stores a patient, a "starts" probe starts once.
    void next()
    {
        if (input_ >= 0 && ::write(input_, "\n", 1) != 1) {
            ::close(input_);
            input_ = -1;
        }
    }
    // A "starts" probe's start: its result.
    std::string start()
    {
        next();
        return line();
    }
    void signal(int sig)
    {
        ::kill(pid_, sig);
        if (sig == SIGKILL) reap();
    }
    // Lets a holding probe close the broker and end.
    void end()
    {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        reap();
        if (output_) std::fclose(output_);
        output_ = nullptr;
    }

private:
    void reap()
    {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

} // namespace beacon::testing
