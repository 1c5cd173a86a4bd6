/*
 * Sets SO_REUSEADDR on a socket, which helps only when done before bind.
 */
#include "platform/ListeningSocket.h"

#include <sys/socket.h>

namespace s2draw {

void allowQuickRelisten(int fd) {
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace s2draw
