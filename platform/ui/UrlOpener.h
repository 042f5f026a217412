#pragma once
// Opens web addresses in the user's browser. Only an absolute http or https
// address with a host is ever handed on: a file, a program path, a script
// address or an empty text is refused before anything runs. The opener
// behind it (the desktop's, by default) can be replaced, so tests record the
// calls instead of starting a browser. UI thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// Opens `url` (already checked); true when it was opened.
using UrlOpenerFn = std::function<bool(const std::string& url)>;

// Whether `text` is an absolute http or https address (scheme in any case)
// with a host.
bool IsWebAddress(std::string_view text);

// Hands `text` to the opener when it is a web address: true when the opener
// opened it; false, with nothing run, for anything else.
bool OpenWebAddress(const std::string& text);

// Replaces the opener and returns the previous one; null brings back the
// desktop's.
UrlOpenerFn SetUrlOpener(UrlOpenerFn opener);

// Records the addresses handed to the opener while it lives, answering
// `answer`, and puts the previous opener back afterwards. For tests.
class UrlOpenerRecorder {
public:
    UrlOpenerRecorder()
        : previous_(SetUrlOpener([this](const std::string& url) {
              calls_.push_back(url);
              return answer;
          }))
    {
    }
    ~UrlOpenerRecorder() { SetUrlOpener(std::move(previous_)); }
    UrlOpenerRecorder(const UrlOpenerRecorder&) = delete;
    UrlOpenerRecorder& operator=(const UrlOpenerRecorder&) = delete;

    const std::vector<std::string>& Calls() const { return calls_; }
    bool answer = true; // what the opener answers

private:
    std::vector<std::string> calls_;
    UrlOpenerFn previous_;
};

} // namespace platform::ui
