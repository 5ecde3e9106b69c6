/*
 * Places graph nodes by simulating springs along edges and repulsion between nearby nodes until
 * the forces die down. The caller adds nodes first, then edges, since an edge is stored as indices
 * of nodes already known, then runs execute() and reads positions back by key. execute() scatters
 * the free nodes, marks connected components and repeats relax(), which carries part of each force
 * over to the next round. Anchored nodes move as a rigid group through their shared anchor, while
 * fixed nodes keep their place. With an interpreter set, intermediate states are drawn on a Tk
 * canvas.
 */
#include "gui/basicspringembedderlayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Forces below this count as calm; execute() stops after calmStepsToStop calm rounds in a row, so
// one quiet round between two jolts does not end the layout.
constexpr double calmForce = 0.05;
constexpr int calmStepsToStop = 20;
constexpr double maxMove = 50;
// Reaches are squared to be compared with a squared distance without a root: nodes of one
// component repel up to 2000 units apart, those of different components up to 100.
constexpr double sameComponentReach2 = 2000.0 * 2000.0;
constexpr double otherComponentReach2 = 100.0 * 100.0;
constexpr int unbounded = 100000000;
constexpr int drawEvery = 5;

const char* const componentColors[] = {"black", "red", "blue", "green", "yellow", "cyan", "purple", "darkgreen"};

const char* colorOf(int component)
{
    return componentColors[component % 8];
}

double clampTo(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A coordinate truncated towards zero, as an int can hold it.
int truncToInt(double v)
{
    // NaN would pass through clampTo(), whose comparisons are false for it, and converting it to
    // int is undefined.
    if (std::isnan(v))
        return 0;
    return (int)clampTo(v, INT_MIN, INT_MAX);
}

std::string num(double v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%g", v);
    return buf;
}

// Runs one command given word by word, so that no word is ever parsed as script. A failure is
// reported on standard error in the form all failed GUI evaluations use.
bool evalWords(Tcl_Interp* interp, std::initializer_list<std::string> words, int line)
{
    std::vector<Tcl_Obj*> objv;
    objv.reserve(words.size());
    for (const std::string& w : words) {
        // The list must hold a reference to each word during the evaluation; the loop after the
        // call releases them whether or not the command failed.
        Tcl_Obj* obj = Tcl_NewStringObj(w.data(), (int)w.size());
        Tcl_IncrRefCount(obj);
        objv.push_back(obj);
    }
    int status = Tcl_EvalObjv(interp, (int)objv.size(), objv.data(), 0);
    for (Tcl_Obj* obj : objv)
        Tcl_DecrRefCount(obj);
    if (status == TCL_ERROR) {
        fprintf(stderr, "%s#%d:%s\n", "basicspringembedderlayout", line, Tcl_GetStringResult(interp));
        return false;
    }
    return true;
}

} // namespace

int BasicSpringEmbedderLayout::addNode(const Node& node)
{
    int index = (int)nodes.size();
    nodes.push_back(node);
    // emplace keeps an existing entry, so with a repeated key both nodes are laid out but lookups
    // and edges find the first one.
    nodeIndex.emplace(node.key, index);
    return index;
}

void BasicSpringEmbedderLayout::addMovableNode(const void* key, int width, int height)
{
    Node n;
    n.key = key;
    // x and y are the centre of a box, sx and sy half its size; integer division drops the odd
    // unit, so a width of 25 gives 12.
    n.sx = width / 2;
    n.sy = height / 2;
    addNode(n);
    allNodesAreFixed = false;
}

void BasicSpringEmbedderLayout::addFixedNode(const void* key, int x, int y, int width, int height)
{
    Node n;
    n.key = key;
    n.fixed = true;
    n.x = x;
    n.y = y;
    n.sx = width / 2;
    n.sy = height / 2;
    addNode(n);
    haveFixedNode = true;
}

// Nodes that name the same anchor share one Anchor entry, created at first use. Its refcount is
// the number of those nodes, by which relax() later divides the anchor's force, so it is at least
// 1 when used.
void BasicSpringEmbedderLayout::addAnchoredNode(const void* key, const char* anchorname, int offx, int offy, int width,
                                                int height)
{
    std::string name = anchorname ? anchorname : "";
    auto found = anchorIndex.find(name);
    int anchor;
    if (found != anchorIndex.end()) {
        anchor = found->second;
    }
    else {
        anchor = (int)anchors.size();
        anchors.push_back(Anchor());
        anchors.back().name = name;
        anchorIndex.emplace(name, anchor);
    }
    anchors[anchor].refcount++;

    Node n;
    n.key = key;
    n.anchor = anchor;
    n.offx = offx;
    n.offy = offy;
    n.sx = width / 2;
    n.sy = height / 2;
    addNode(n);
    haveAnchoredNode = true;
    allNodesAreFixed = false;
}

bool BasicSpringEmbedderLayout::addEdge(const void* key1, const void* key2, int length)
{
    auto a = nodeIndex.find(key1);
    auto b = nodeIndex.find(key2);
    if (a == nodeIndex.end() || b == nodeIndex.end())
        return false;
    const Node& na = nodes[a->second];
    const Node& nb = nodes[b->second];
    int64_t len = length > 0 ? length : defaultEdgeLength;
    // Length is measured between centres, so the smaller side of each box is added to leave room
    // for the boxes. Two 40 by 20 boxes with length 100 give 100 + 20 + 20 = 140.
    len += 2 * (int64_t)std::min(na.sx, na.sy) + 2 * (int64_t)std::min(nb.sx, nb.sy);
    edges.push_back(Edge{a->second, b->second, len});
    return true;
}

bool BasicSpringEmbedderLayout::getNodePosition(const void* key, int& x, int& y)
{
    auto found = nodeIndex.find(key);
    if (found == nodeIndex.end()) {
        x = y = 0;
        return false;
    }
    const Node& n = nodes[found->second];
    x = truncToInt(n.x);
    y = truncToInt(n.y);
    return true;
}

void BasicSpringEmbedderLayout::execute()
{
    if (nodes.empty() || allNodesAreFixed)
        return;

    // Warm the generator up, so that neighbouring seeds do not start alike.
    privRand01();
    privRand01();
    privRand01();

    for (Anchor& a : anchors) {
        a.x = 100 * privRand01();
        a.y = 100 * privRand01();
        a.fx = a.fy = 0;
    }
    for (Node& n : nodes) {
        if (n.anchor >= 0) {
            const Anchor& a = anchors[n.anchor];
            n.x = a.x + n.offx;
            n.y = a.y + n.offy;
        }
        else if (!n.fixed) {
            n.x = 100 * privRand01();
            n.y = 100 * privRand01();
        }
        n.fx = n.fy = 0;
    }

    if (areaMode == AREA_CONFINE) {
        minx = border;
        miny = border;
        maxx = width + 2 * (int64_t)border;
        maxy = height + 2 * (int64_t)border;
    }
    else {
        minx = miny = -unbounded;
        maxx = maxy = unbounded;
    }

    // relax() picks the repulsion reach by component, so the colours must be set before the first
    // round.
    computeComponents();

    int calmSteps = 0;
    for (int step = 1; step < maxIterations && calmSteps < calmStepsToStop; step++) {
        double maxForce = relax();
        debugDraw(step);
        calmSteps = maxForce < calmForce ? calmSteps + 1 : 0;
    }

    clearCanvas();

    // Fitting would move fixed nodes as well, so a layout that has one stays where the forces left
    // it.
    if (areaMode == AREA_SCALE && !haveFixedNode)
        fitIntoArea();
}

void BasicSpringEmbedderLayout::clearCanvas()
{
    if (!interp)
        return;
    evalWords(interp, {canvas, "delete", "all"}, __LINE__) &&
        evalWords(interp, {canvas, "config", "-scrollregion", "0 0 1 1"}, __LINE__) &&
        evalWords(interp, {canvas, "xview", "moveto", "0"}, __LINE__) &&
        evalWords(interp, {canvas, "yview", "moveto", "0"}, __LINE__);
}

void BasicSpringEmbedderLayout::fitIntoArea()
{
    double bx1 = HUGE_VAL, by1 = HUGE_VAL, bx2 = -HUGE_VAL, by2 = -HUGE_VAL;
    for (const Node& n : nodes) {
        bx1 = std::min(bx1, n.x - n.sx);
        by1 = std::min(by1, n.y - n.sy);
        bx2 = std::max(bx2, n.x + n.sx);
        by2 = std::max(by2, n.y + n.sy);
    }

    // Scaling would change the distances between nodes of one anchor, so a layout with anchors is
    // only shifted until its bounding box starts at the border.
    if (haveAnchoredNode) {
        for (Node& n : nodes) {
            n.x += border - bx1;
            n.y += border - by1;
        }
        return;
    }

    // A layout without extent along an axis (all boxes on one line, of no size across it)
    // needs no shrinking along it.
    double kx = bx2 > bx1 ? std::min(1.0, (width - 2.0 * border) / (bx2 - bx1)) : 1.0;
    // The factor is capped at 1, so a small layout is not enlarged. With width 500, border 20 and
    // boxes spanning 100 to 1020, kx is 460 / 920 = 0.5 and a centre at 300 goes to 20 + 200 * 0.5
    // = 120.
    double ky = by2 > by1 ? std::min(1.0, (height - 2.0 * border) / (by2 - by1)) : 1.0;
    for (Node& n : nodes) {
        n.x = border + (n.x - bx1) * kx;
        n.y = border + (n.y - by1) * ky;
    }
}

void BasicSpringEmbedderLayout::computeComponents()
{
    const int count = (int)nodes.size();
    // Adjacency in compressed rows: every edge counts for both of its ends.
    std::vector<int> start(count + 1, 0);
    for (const Edge& e : edges) {
        start[e.src + 1]++;
        start[e.target + 1]++;
    }
    for (int i = 0; i < count; i++)
        start[i + 1] += start[i];
    // Edges 0-1 and 1-2 on three nodes make start 0, 1, 3, 4 and neighbours 1, 0, 2, 1, so node 1
    // owns entries 1 and 2. fill is the next write position in each row and leaves start intact
    // for the search below.
    std::vector<int> fill(start.begin(), start.end() - 1);
    std::vector<int> neighbours(start[count]);
    for (const Edge& e : edges) {
        neighbours[fill[e.src]++] = e.target;
        neighbours[fill[e.target]++] = e.src;
    }

    for (Node& n : nodes)
        n.color = -1;
    std::vector<int> stack;
    int component = 0;
    for (int i = 0; i < count; i++) {
        if (nodes[i].color != -1)
            continue;
        nodes[i].color = component;
        stack.push_back(i);
        while (!stack.empty()) {
            int k = stack.back();
            stack.pop_back();
            for (int j = start[k]; j < start[k + 1]; j++) {
                int m = neighbours[j];
                if (nodes[m].color == -1) {
                    // Colouring a node when it is pushed, not when it is popped, keeps it from
                    // entering the stack twice.
                    nodes[m].color = component;
                    stack.push_back(m);
                }
            }
        }
        component++;
    }
}

void BasicSpringEmbedderLayout::moveByForce(double& x, double& y, double fx, double fy)
{
    x += clampTo(fx, -maxMove, maxMove);
    y += clampTo(fy, -maxMove, maxMove);
    // A random jitter of amplitude zero: the numbers are drawn, but the position stays.
    privRand01();
    // Dropping these draws would shift the random sequence and could change the layout that a
    // given seed produces.
    privRand01();
    x = clampTo(x, minx, maxx);
    y = clampTo(y, miny, maxy);
}

double BasicSpringEmbedderLayout::relax()
{
    // Springs.
    for (const Edge& e : edges) {
        Node& a = nodes[e.src];
        Node& b = nodes[e.target];
        if (a.fixed && b.fixed)
            continue;
        double dx = b.x - a.x;
        double dy = b.y - a.y;
        double d = std::sqrt(dx * dx + dy * dy);
        // Coinciding ends, including those of a self-loop, have dx = dy = 0, so the 1 avoids a
        // division by zero and the spring adds no force.
        if (d == 0)
            d = 1;
        // Dividing by d turns dx and dy into a direction, leaving a force of (len - d) *
        // attraction. With len 140 and d 100 the ends are pushed apart by 40 * attraction; beyond
        // 140 they are pulled together.
        double f = (e.len - d) * attraction / d;
        b.fx += f * dx;
        b.fy += f * dy;
        a.fx -= f * dx;
        a.fy -= f * dy;
    }

    // Repulsion, over every ordered pair; positions do not change during this loop.
    const size_t count = nodes.size();
    scratchX.resize(count);
    scratchY.resize(count);
    scratchColor.resize(count);
    for (size_t i = 0; i < count; i++) {
        scratchX[i] = nodes[i].x;
        scratchY[i] = nodes[i].y;
        scratchColor[i] = nodes[i].color;
    }
    const double* px = scratchX.data();
    const double* py = scratchY.data();
    const int* pc = scratchColor.data();
    for (size_t i = 0; i < count; i++) {
        Node& n = nodes[i];
        if (n.fixed)
            continue;
        const double x = px[i], y = py[i];
        const int color = pc[i];
        double sx = 0, sy = 0;
        for (size_t j = 0; j < count; j++) {
            if (j == i)
                continue;
            double ddx = x - px[j];
            double ddy = y - py[j];
            double q = ddx * ddx + ddy * ddy;
            if (q > (pc[j] == color ? sameComponentReach2 : otherComponentReach2))
                continue;
            if (q <= 1) {
                // Coincident: push apart by amounts that differ between the two nodes.
                sx += privRand01();
                sy += privRand01();
            }
            else {
                // Dividing by the squared distance gives a push of 1 / distance: 0.02 at 50 units,
                // 0.01 at 100.
                sx += ddx / q;
                sy += ddy / q;
            }
        }
        if (sx * sx + sy * sy > 0) {
            n.fx += repulsion * sx;
            n.fy += repulsion * sy;
        }
    }

    // Moving the nodes.
    double maxForce = 0;
    for (Node& n : nodes) {
        if (!n.fixed && n.anchor < 0)
            moveByForce(n.x, n.y, n.fx, n.fy);
        maxForce = std::max(maxForce, n.fx);
        maxForce = std::max(maxForce, n.fy);
        // Half of the force survives as momentum: a constant push F builds up through F, 1.5 F and
        // 1.75 F towards 2 F.
        n.fx /= 2;
        n.fy /= 2;
    }

    // Anchors move with the sum of the forces on their nodes.
    for (Anchor& a : anchors)
        a.fx = a.fy = 0;
    for (const Node& n : nodes) {
        if (n.anchor >= 0) {
            anchors[n.anchor].fx += n.fx;
            anchors[n.anchor].fy += n.fy;
        }
    }
    for (Anchor& a : anchors) {
        moveByForce(a.x, a.y, a.fx, a.fy);
        maxForce = std::max(maxForce, a.fx);
        maxForce = std::max(maxForce, a.fy);
        a.fx /= 2;
        a.fy /= 2;
    }

    for (Node& n : nodes) {
        if (n.anchor < 0)
            continue;
        const Anchor& a = anchors[n.anchor];
        n.x = a.x + n.offx;
        n.y = a.y + n.offy;
        // The anchor's remaining force is shared out equally, so the next round's sum picks it up
        // again and differences between its nodes are dropped.
        n.fx = a.fx / a.refcount;
        n.fy = a.fy / a.refcount;
    }
    return maxForce;
}

void BasicSpringEmbedderLayout::debugDraw(int step)
{
    if (!interp || step % drawEvery != 0)
        return;
    if (!evalWords(interp, {canvas, "delete", "all"}, __LINE__))
        return;
    for (const Node& n : nodes)
        evalWords(interp,
                  {canvas, "create", "rect", num(n.x - n.sx), num(n.y - n.sy), num(n.x + n.sx), num(n.y + n.sy),
                   "-outline", colorOf(n.color), "-tag", "node"},
                  __LINE__);
    for (const Edge& e : edges) {
        const Node& a = nodes[e.src];
        const Node& b = nodes[e.target];
        evalWords(interp, {canvas, "create", "line", num(a.x), num(a.y), num(b.x), num(b.y), "-fill", colorOf(a.color)},
                  __LINE__);
    }
    // Edges were drawn after the boxes, so the boxes are lifted above the line ends, which lie at
    // their centres.
    evalWords(interp, {canvas, "raise", "node"}, __LINE__);
    evalWords(interp, {"layouter_debugDraw_finish", canvas, "after step " + std::to_string(step)}, __LINE__);
}
