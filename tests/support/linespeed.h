#pragma once

// The line settings a program gave a pseudo-terminal, seen from another handle on it (a
// master's termios ioctls act on its slave). 256000 baud has no B-constant, so the speed is
// read with TCGETS2.

#include <sys/ioctl.h>
#include <termios.h>

// The kernel's layout; glibc's TCGETS2 refers to it, and <asm/termbits.h> clashes with <termios.h>.
struct termios2
{
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};

// The output speed in baud, 0 when it cannot be read.
inline speed_t lineSpeed(int fd)
{
    termios2 settings {};
    return ::ioctl(fd, TCGETS2, &settings) == 0 ? settings.c_ospeed : 0;
}
