#pragma once

#include <string>
#include <string_view>

namespace torvanel {

// One output file of the window or the report tool, written so that nothing the user had is
// lost on the way:
// - a regular file, or a name that does not exist yet, is written to a temporary file beside
//   it, synced, given the old file's permissions, and renamed over it only by Commit; every
//   write, sync and close is checked, and a failure removes the temporary file and leaves the
//   old file as it was;
// - a symbolic link is followed and its final target written in that way;
// - a device, FIFO or socket is never replaced: Commit opens it and writes into it directly
//   (opened by Stage; a FIFO nobody reads from is refused at once rather than waited for).
// The object owns its temporary file, or the open device, until Commit or its end, which
// removes the temporary file and closes the device unwritten.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes `content` to the temporary file (for a device: opens it and keeps the content for
    // Commit). False with error() set if anything fails; the target is untouched either way.
    bool Stage(std::string_view content);
    // Puts the staged content in place. False with error() set if that fails.
    bool Commit();

    const std::string& path() const { return m_path; }
    // The system's error number of the last failure; 0 before one.
    int error() const { return m_error; }
    // Empty when the target is written directly.
    const std::string& temporaryPath() const { return m_temporaryPath; }

private:
    bool Fail(int error);
    // Removes the temporary file and closes a device left unwritten.
    void Abandon();

    std::string m_path;
    std::string m_target;         // m_path with its symbolic links followed
    std::string m_temporaryPath;  // while staged into a temporary file
    std::string m_directContent;  // while staged for a device
    int m_directFd = -1;          // the device, open while staged
    bool m_direct = false;
    bool m_staged = false;
    int m_error = 0;
};

// Stages and commits `content` to `path` in one go. False with `error` set if anything fails.
bool WriteOutputFile(const std::string& path, std::string_view content, int& error);

// Why writing `path` failed with the system's `error`, as a German phrase in lower case without
// a full stop ("auf dem Datenträger ist nicht genug Platz"), for the caller to put in its
// sentence. Looks at the path to tell a missing folder from a read-only one.
std::string WriteFailureReason(const std::string& path, int error);

// The final target of `path` after following its symbolic links, also where that target does
// not exist yet; `path` itself if it is no link. Empty with `error` set for a loop of links.
std::string FollowLinks(const std::string& path, int& error);

}  // namespace torvanel
