#include "shots.h"

namespace dk::shots {

void scenes_table(Shots &)
{
}

} // namespace dk::shots
