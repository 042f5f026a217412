#pragma once
// A pipe through which one process tells another that it may go on. After
// the fork each process keeps only the end it uses (or none), so that when
// the other side fails or dies its end closes and a wait ends, where it
// would otherwise wait for ever.
#include <unistd.h>

class TurnPipe {
public:
    TurnPipe()
    {
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~TurnPipe() { Drop(); }
    TurnPipe(const TurnPipe&) = delete;
    TurnPipe& operator=(const TurnPipe&) = delete;

    bool Ok() const { return fds_[0] >= 0; }
    // This process only waits on the pipe / only signals through it / neither.
    void KeepReading() { Close(1); }
    void KeepWriting() { Close(0); }
    void Drop()
    {
        Close(0);
        Close(1);
    }
    bool Signal(char c = 'x') { return ::write(fds_[1], &c, 1) == 1; }
    // The byte sent, or 0 when the other side closed its end.
    char Await()
    {
        char c = 0;
        return ::read(fds_[0], &c, 1) == 1 ? c : 0;
    }

private:
    void Close(int end)
    {
        if (fds_[end] >= 0) ::close(fds_[end]);
        fds_[end] = -1;
    }
    int fds_[2];
};
