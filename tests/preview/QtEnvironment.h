#pragma once
// The test environment of the preview tests (see QtEnvironment.cpp).

#include <string>

namespace tspot::test {

// Where the fixture's default application for text/plain copies the file it is asked to open.
const std::string& OpenedMarker();

}  // namespace tspot::test
