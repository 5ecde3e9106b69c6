// Where a connection arrow between two module boxes starts and ends. The graphical module
// window hands its "arrowcoords" sub-command here: the words name the two boxes, the gates'
// positions in their vectors, a drawing mode and optional anchor points, and the result is the
// arrow's two end points as "x1 y1 x2 y2".
#ifndef ZRX_GUI_ARROWCOORDS_H
#define ZRX_GUI_ARROWCOORDS_H

#include <tcl.h>

// argv[0] is the sub-command word, followed by 17 arguments: source box (x1 y1 x2 y2),
// destination box, source gate index and vector size, destination gate index and vector size,
// mode (a, m, n, e, w or s; "-" for a), and the anchor points in percent of the box sizes
// (source x, source y, destination x, destination y; "-" for 50), used in mode m only.
// Sets the interpreter result and answers TCL_OK or TCL_ERROR.
int arrowcoords(Tcl_Interp* interp, int argc, const char** argv);

// The same as a Tcl command procedure, for registering with Tcl_CreateCommand.
int arrowcoordsCmd(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

// Moves P along the line from the far point A to the border of the rectangle (x1, y1, x2, y2).
void clipLineToRect(double ax, double ay, double x1, double y1, double x2, double y2, double& px, double& py);

#endif
