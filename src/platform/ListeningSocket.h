#pragma once
// The options of a server's listening socket.
namespace s2draw {

// SO_REUSEADDR alone: the port of a server that has just ended (its connections in TIME_WAIT) can
// be listened on again at once, while a port that another server holds cannot. SO_REUSEPORT, which
// some server libraries set, would let a second server on the same port take half the connections.
void allowQuickRelisten(int fd);

}  // namespace s2draw
