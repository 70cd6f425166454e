// The fuzz targets' stand-in for the unit tests' OS double: only fork, played as the parent with
// a made-up child id, so that no restart child is ever started. The unit tests' double also plays
// sleep, which libFuzzer's own memory-watch thread calls: its log is not for that thread.
#include <sys/types.h>

#include "tests/doubles/os_double.h"
#include "tests/doubles/trace.h"

namespace doubles
{

OsState &os()
{
    static OsState state;
    return state;
}

void resetOs()
{
    os() = OsState();
}

} // namespace doubles

extern "C" pid_t fork(void)
{
    doubles::record("fork");
    return doubles::os().forkResult;
}
