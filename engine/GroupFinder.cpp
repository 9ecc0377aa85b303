// Placeholder until the comparison and the group finder land: records no group.
#include "engine/GroupFinder.h"

namespace tspot::engine {
void FindAllActionExecute(TEngine&, SearchHost&) {}
void NexActionExecute(TEngine&, SearchHost&) {}
void ListGroup(TEngine& eng, SearchHost& host, int caption) {
  eng.nCurrent = caption - 1;
  NexActionExecute(eng, host);
}
void AddFile(TEngine&, SearchHost& host, int index) {
  host.AddEqualFile(index);
}
}  // namespace tspot::engine
