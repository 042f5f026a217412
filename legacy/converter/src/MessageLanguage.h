#pragma once
// The language of the converter's message boxes, from the older program's
// language text, and the button texts in that language.
#include <string>
#include <string_view>

namespace VelKjfConv {

struct MessageLanguage {
    std::string text = "USA";
    int primary = 9; // English
    int sublanguage = 1;
};

// "D" German (7), "F" French (12), "I" Italian (16), "E" Spanish (10); any
// other text (also "DE") stays English.
MessageLanguage LanguageFromText(std::string_view text);

enum class MessageButton { Ok, Cancel, Yes, No };

// The button's caption in the language (English for a language we have none for).
std::string ButtonText(const MessageLanguage& language, MessageButton button);

} // namespace VelKjfConv
