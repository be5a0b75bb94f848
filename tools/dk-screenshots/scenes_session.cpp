#include "shots.h"

namespace dk::shots {

void scenes_session(Shots &)
{
}

} // namespace dk::shots
