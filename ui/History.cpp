/*
 * Reapplies a step on redo, except during the stack's own push.
 */
#include "History.h"

namespace mosalix::history {

void GridStep::redo() {
  if (made_) {
    made_ = false;
    return;
  }
  apply_(change_, true);
}

}  // namespace mosalix::history
