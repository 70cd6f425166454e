/*
 * Writes the text to a temporary file, makes it durable, then renames it over the target. A
 * failure before the rename leaves the target untouched.
 */
#include "devhost/store/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devhost/common/files.h"

namespace devhost
{

bool writeFileAtomically(const std::string &path, const std::string &text, std::string *error)
{
    std::string temporary = path + ".tmp-XXXXXX";
    // mkostemp fills in the X characters in place, so temporary then holds the real name. It sits
    // beside path because rename cannot cross file systems.
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        *error = systemError("cannot create a temporary file for", path);
        return false;
    }
    // mkostemp creates the file with mode 0600, so others could not read it without this.
    bool written =
        fchmod(fd, 0644) == 0 && writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    if (!written)
        *error = systemError("cannot write", temporary);
    // close can still report a write error; an earlier message is kept.
    if (close(fd) != 0 && written) {
        *error = systemError("cannot write", temporary);
        written = false;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        *error = systemError("cannot rename " + temporary + " to", path);
        written = false;
    }
    if (!written) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder's entry is on disk.
    std::string folder = folderOf(path);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = folderFd >= 0 && fsync(folderFd) == 0;
    if (!synced)
        *error = systemError("cannot sync folder", folder);
    if (folderFd >= 0)
        close(folderFd);
    return synced;
}

} // namespace devhost
