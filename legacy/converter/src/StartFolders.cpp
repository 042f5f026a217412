/*
 * Gets the main window's starting folders and the language text from the registry, each with a
 * fallback when its key cannot be opened. The documents folder comes from the same helper whether
 * or not the converter's key exists.
 */
#include "StartFolders.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/UserFolders.h"

namespace VelKjfConv {

namespace {

using platform::registry::RegKey;

std::string DocumentsFolder() {
    RegKey shell;
    std::string personal;
    // The value is queried only once the key is open, and an empty value counts as missing.
    if (shell.Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") ==
            ERROR_SUCCESS &&
        shell.QueryString("Personal", personal) == ERROR_SUCCESS && !personal.empty())
        return personal;
    const std::string home = platform::sys::HomeFolder();
    // Without a home folder the result stays empty; appending anyway would name "/Documents" at
    // the file system's root.
    return home.empty() ? std::string() : home + "/Documents";
}

} // namespace

StartFolders ReadStartFolders() {
    StartFolders folders;
    RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VelKjfConv") == ERROR_SUCCESS) {
        folders.installed = true;
        key.QueryString("BinPath", folders.input);
        folders.output = DocumentsFolder();
        return folders;
    }
    folders.input = platform::sys::HomeFolder();
    folders.output = DocumentsFolder();
    return folders;
}

std::string ReadLanguageText() {
    RegKey key;
    std::string language;
    if (key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Lorant Pro\\Settings") != ERROR_SUCCESS ||
        key.QueryString("Language", language) != ERROR_SUCCESS)
        return "USA";
    return language;
}

} // namespace VelKjfConv
