#pragma once
// Another program on a database file (OtherDatabaseProgram.cpp), in a
// process of its own: each command is sent as a line and answered with one;
// the process ends with the object. Link beacon_testing_other_database.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/sys/BrokenPipes.h"

extern char** environ;

namespace beacon::testing {

class OtherDatabaseProgram {
public:
    // Returns once the program holds the file open, so that whatever the test
    // does next (moving the file, say) meets the hold; throws when it could
    // not open the file.
    explicit OtherDatabaseProgram(const std::filesystem::path& database)
    {
        // One socket for the program's input and output: a command sent after
        // the program ended fails with EPIPE rather than raising SIGPIPE here.
        // Closed on exec: the child keeps only the end put on its input and output.
        int link[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0)
            throw std::runtime_error("socketpair failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, link[1], 0);
        posix_spawn_file_actions_adddup2(&actions, link[1], 1);
        std::string program = BEACON_OTHER_DATABASE_PROGRAM;
        std::string file = database.string();
        char* argv[] = {program.data(), file.data(), nullptr};
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(link[1]);
        out_ = ::fdopen(link[0], "r");
        if (!out_) ::close(link[0]);
        if (rc != 0) pid_ = 0;
        const std::string opened = rc == 0 && out_ ? ReadLine() : "not started";
        if (opened != "ok") {
            End();
            throw std::runtime_error("could not open " + file + " in " + program + ": " + opened);
        }
    }
    ~OtherDatabaseProgram() { End(); }
    OtherDatabaseProgram(const OtherDatabaseProgram&) = delete;
    OtherDatabaseProgram& operator=(const OtherDatabaseProgram&) = delete;

    // Sends one command line and returns the answer ("ok", "busy", "error ...";
    // empty once the program has ended).
    std::string operator()(const std::string& command)
    {
        const std::string line = command + "\n";
        if (platform::sys::SendAll(::fileno(out_), line.data(), line.size()) != platform::sys::SendResult::Sent)
            return {};
        return ReadLine();
    }

private:
    std::string ReadLine()
    {
        std::string answer;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) answer += static_cast<char>(c);
        return answer;
    }

    // The end of its input ends the program; it is waited for.
    void End()
    {
        if (out_) {
            ::shutdown(::fileno(out_), SHUT_WR);
            std::fclose(out_);
            out_ = nullptr;
        }
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

    pid_t pid_ = 0;
    std::FILE* out_ = nullptr;
};

} // namespace beacon::testing
