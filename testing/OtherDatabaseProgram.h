#pragma once
// Another program on a database file (OtherDatabaseProgram.cpp), in a
// process of its own: each command is sent as a line and answered with one;
// the process ends with the object. Link beacon_testing_other_database.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

extern char** environ;

namespace beacon::testing {

class OtherDatabaseProgram {
public:
    explicit OtherDatabaseProgram(const std::filesystem::path& database)
    {
        int toChild[2], fromChild[2];
        // Closed on exec: the child keeps only the ends put on its input and output.
        if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::string program = BEACON_OTHER_DATABASE_PROGRAM;
        std::string file = database.string();
        char* argv[] = {program.data(), file.data(), nullptr};
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
        if (rc != 0 || !in_ || !out_) throw std::runtime_error("could not start " + program);
    }
    ~OtherDatabaseProgram()
    {
        std::fclose(in_);
        std::fclose(out_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    OtherDatabaseProgram(const OtherDatabaseProgram&) = delete;
    OtherDatabaseProgram& operator=(const OtherDatabaseProgram&) = delete;

    // Sends one command line and returns the answer ("ok", "busy", "error ...";
    // empty once the program has ended).
    std::string operator()(const std::string& command)
    {
        std::fputs((command + "\n").c_str(), in_);
        std::fflush(in_);
        std::string answer;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) answer += static_cast<char>(c);
        return answer;
    }

private:
    pid_t pid_ = 0;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

} // namespace beacon::testing
