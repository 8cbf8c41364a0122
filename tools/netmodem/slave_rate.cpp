// The rate a serial program set on the slave side, any rate (a standard one or one
// set with BOTHER, such as 56000), through the kernel's termios2.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace netmodem {

std::uint32_t SlaveRate(int slaveFd) {
    struct termios2 settings {};
    if (::ioctl(slaveFd, TCGETS2, &settings) != 0) return 0;
    return settings.c_ospeed;
}

}  // namespace netmodem
