/*
 * Maps a one-letter language text to a primary language number and picks button captions by that
 * number; a number without a row in the table gets the first row's captions.
 */
#include "MessageLanguage.h"

#include <array>

namespace VelKjfConv {

MessageLanguage LanguageFromText(std::string_view text) {
    MessageLanguage language;
    language.text = std::string(text);
    // The match is exact and case-sensitive: "d" keeps 9, while `text` still holds what was
    // passed.
    if (text == "D") language.primary = 7;
    else if (text == "F") language.primary = 12;
    else if (text == "I") language.primary = 16;
    else if (text == "E") language.primary = 10;
    return language;
}

std::string ButtonText(const MessageLanguage& language, MessageButton button) {
    struct Captions {
        int primary;
        std::array<const char*, 4> texts; // OK, Cancel, Yes, No
    };
    // The caption order must follow MessageButton, whose value is the index into `texts`.
    static constexpr std::array<Captions, 5> kCaptions{{
        {9, {"OK", "Cancel", "&Yes", "&No"}},
        {7, {"OK", "Abbrechen", "&Ja", "&Nein"}},
        {12, {"OK", "Annuler", "&Oui", "&Non"}},
        {16, {"OK", "Annulla", "&S\xC3\xAC", "&No"}},
        {10, {"Aceptar", "Cancelar", "&S\xC3\xAD", "&No"}},
    }};
    for (const Captions& captions : kCaptions) {
        if (captions.primary == language.primary) return captions.texts[static_cast<std::size_t>(button)];
    }
    // The English row must therefore stay first.
    return kCaptions[0].texts[static_cast<std::size_t>(button)];
}

} // namespace VelKjfConv
