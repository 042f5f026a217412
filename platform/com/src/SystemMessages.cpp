/*
 * Looks up English text for HRESULT codes and offers it through the locale library's MessageTable
 * interface. A lookup goes first through a fixed array of codes and texts, and then, for failure
 * codes that wrap a Win32 error, through the Win32 text function of the sys library. A code that
 * neither source knows yields an empty optional, so a caller can tell "no text" from a real
 * message. Callers reach the lookup through one shared, constant table object that adds no data of
 * its own.
 */
#include "platform/com/SystemMessages.h"

#include "platform/com/HResult.h"
#include "platform/sys/WinError.h"

#include <cstring>

namespace platform::com {

namespace {

// The text pointers refer to string literals, which live as long as the program, so the array owns
// nothing and can be constexpr.
struct Text {
    HRESULT code;
    const char* text;
};

// Searched from the top, so order matters only if a code is entered twice, when the first entry
// wins. Some texts contain the insert mark %1; FindMessage hands it back as it stands, so filling
// in a file name is left to the caller.
constexpr Text kTexts[] = {
    {S_OK, "The operation completed successfully."},
    {S_FALSE, "The operation completed with a false result."},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "General access denied error"},
    {E_HANDLE, "Invalid handle"},
    {E_OUTOFMEMORY, "Ran out of memory"},
    {E_INVALIDARG, "One or more arguments are invalid"},
    {E_PENDING, "The data necessary to complete this operation is not yet available."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {CLASS_E_NOTLICENSED, "Class is not licensed for use"},
    {REGDB_E_READREGDB, "Could not read key from registry"},
    {REGDB_E_WRITEREGDB, "Could not write key to registry"},
    {REGDB_E_KEYMISSING, "Could not find the key in the registry"},
    {REGDB_E_INVALIDVALUE, "Invalid value for registry"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {REGDB_E_IIDNOTREG, "Interface not registered"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_IIDSTRING, "Invalid interface string"},
    {CO_E_DLLNOTFOUND, "DLL for class not found"},
    {CO_E_ERRORINDLL, "Error in the DLL"},
    {CO_E_OBJNOTCONNECTED, "Object is not connected to server"},
    {RPC_E_CHANGED_MODE, "Cannot change thread mode after it is set."},
    {RPC_E_WRONG_THREAD, "The application called an interface that was marshalled for a different thread."},
    {CONNECT_E_NOCONNECTION, "There is no connection for this connection ID"},
    {CONNECT_E_ADVISELIMIT, "Need to run the object to perform this operation"},
    {CONNECT_E_CANNOTCONNECT, "The sink does not support the interface required by this connection point."},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_NONAMEDARGS, "No named arguments."},
    {DISP_E_BADVARTYPE, "Bad variable type."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_UNKNOWNLCID, "Unknown language."},
    {DISP_E_ARRAYISLOCKED, "Memory is locked."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
    {DISP_E_BADCALLEE, "Invalid callee."},
    {DISP_E_NOTACOLLECTION, "Does not support a collection."},
    {DISP_E_DIVBYZERO, "Division by zero."},
    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation."},
    {STG_E_FILENOTFOUND, "%1 could not be found."},
    {STG_E_PATHNOTFOUND, "The path %1 could not be found."},
    {STG_E_TOOMANYOPENFILES, "There are insufficient resources to open another file."},
    {STG_E_ACCESSDENIED, "Access Denied."},
    {STG_E_INVALIDHANDLE, "Attempted an operation on an invalid object."},
    {STG_E_INSUFFICIENTMEMORY, "There is insufficient memory available to complete operation."},
    {STG_E_INVALIDPOINTER, "Invalid pointer error."},
    {STG_E_NOMOREFILES, "There are no more entries to return."},
    {STG_E_DISKISWRITEPROTECTED, "Disk is write-protected."},
    {STG_E_SEEKERROR, "An error occurred during a seek operation."},
    {STG_E_WRITEFAULT, "A disk error occurred during a write operation."},
    {STG_E_READFAULT, "A disk error occurred during a read operation."},
    {STG_E_SHAREVIOLATION, "A share violation has occurred."},
    {STG_E_LOCKVIOLATION, "A lock violation has occurred."},
    {STG_E_FILEALREADYEXISTS, "%1 already exists."},
    {STG_E_INVALIDPARAMETER, "Invalid parameter error."},
    {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation."},
    {STG_E_INVALIDHEADER, "The file %1 is not a valid compound file."},
    {STG_E_INVALIDNAME, "The name %1 is not valid."},
    {STG_E_UNKNOWN, "An unexpected error occurred."},
    {STG_E_UNIMPLEMENTEDFUNCTION, "That function is not implemented."},
    {STG_E_INVALIDFLAG, "Invalid flag error."},
    {STG_E_INUSE, "Attempted to use an object that is busy."},
    {STG_E_NOTCURRENT, "The storage has been changed since the last commit."},
    {STG_E_REVERTED, "Attempted to use an object that has ceased to exist."},
    {STG_E_CANTSAVE, "Can't save."},
    {STG_E_OLDFORMAT, "The compound file %1 was produced with an incompatible version of storage."},
    {STG_E_OLDDLL, "The compound file %1 was produced with a newer version of storage."},
    {STG_E_SHAREREQUIRED, "Share.exe or equivalent is required for operation."},
    {STG_E_NOTFILEBASEDSTORAGE, "Illegal operation called on non-file based storage."},
    {STG_E_DOCFILECORRUPT, "The compound file %1 has been corrupted."},
    {STG_E_INCOMPLETE, "The operation was not completed."},
    {STG_E_TERMINATED, "The operation was terminated."},
};

class Table final : public platform::locale::MessageTable {
public:
    // Takes the HRESULT as an unsigned 32-bit id. Plain Win32 numbers are not accepted as such: id
    // 2 is not in the array and has facility 0, so it gives nullopt, while 0x80070002 reaches the
    // Win32 text for error 2.
    std::optional<std::string> FindMessage(std::uint32_t id) const override
    {
        // The array must be searched before the Win32 branch. E_ACCESSDENIED (0x80070005) also has
        // the Win32 facility, and this order is what gives it the text listed above instead of the
        // one for Win32 error 5.
        for (const Text& t : kTexts)
            if (static_cast<std::uint32_t>(t.code) == id) return std::string(t.text);
        HRESULT hr = static_cast<HRESULT>(id);
        // Both tests are needed: the facility says that the low 16 bits are a Win32 error number,
        // and the severity bit says that the code is a failure. 0x00070002 has the facility but
        // not the bit, so it gets no text.
        if (HRESULT_FACILITY(hr) == FACILITY_WIN32 && HRESULT_SEVERITY(hr)) {
            const char* text = sys::Win32ErrorText(HRESULT_CODE(hr));
            // "Unknown error." is taken as the Win32 function's answer for a number it has no text
            // for. The comparison is exact, so if that wording changes there, unknown codes would
            // start to come back as if they had a message. The pointer goes straight into strcmp
            // and so must not be null.
            if (std::strcmp(text, "Unknown error.") != 0) return std::string(text);
        }
        return std::nullopt;
    }
};

} // namespace

// Returns the same object on each call; the caller must not delete it.
const platform::locale::MessageTable& SystemMessageTable()
{
    // Built on the first call, which the language makes safe even when several threads arrive
    // together. Lookups only read constant data, so they need no lock here.
    static const Table table;
    return table;
}

} // namespace platform::com
