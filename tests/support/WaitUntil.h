#pragma once
// A wait for an event that nothing announces (a file appears, a child ends): the condition is
// looked at again every millisecond until it holds. The limit only keeps a broken program from
// hanging the suite; it is far past what a busy machine needs, and a test that reaches it fails.
#include <chrono>
#include <functional>

namespace s2draw::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace s2draw::test
