#pragma once
// The viewer's status row in words: the file's name and its place in the list, then either why it
// is not shown or the zoom, the colours, the inspector's tile and the keys.
#include <string>

#include "view/ViewStatus.h"

namespace s2draw {

std::string viewStatusRow(const ViewStatus& status);

}  // namespace s2draw
