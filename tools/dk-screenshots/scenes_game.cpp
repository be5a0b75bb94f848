#include "shots.h"

namespace dk::shots {

void scenes_game(Shots &)
{
}

} // namespace dk::shots
