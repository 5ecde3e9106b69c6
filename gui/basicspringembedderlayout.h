// BasicSpringEmbedderLayout: a force-directed layouter. Edges pull their ends towards a target
// length, nodes push each other apart, and the movable nodes and the anchors move step by step
// until the forces die down. Nodes anchored to the same name keep their offsets from a common
// anchor point that moves as one body. It owns its nodes, anchors and edges; node and anchor
// lookups go through hash maps into contiguous arrays.
#ifndef ZRX_GUI_BASICSPRINGEMBEDDERLAYOUT_H
#define ZRX_GUI_BASICSPRINGEMBEDDERLAYOUT_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/graphlayouter.h"

class BasicSpringEmbedderLayout : public GraphLayouter {
protected:
    struct Anchor {
        std::string name;
        int refcount = 0;
        double x = 0, y = 0;
        double fx = 0, fy = 0;
    };

    struct Node {
        const void* key = nullptr;
        bool fixed = false;
        int anchor = -1; // index into anchors, -1 for none
        double x = 0, y = 0;
        int offx = 0, offy = 0;
        int sx = 0, sy = 0; // half width and half height
        double fx = 0, fy = 0;
        int color = 0; // connected component
    };

    struct Edge {
        int src, target; // indices into nodes
        int64_t len;     // the given length plus the box sizes at both ends: more than an int holds
    };

    std::vector<Anchor> anchors;
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::unordered_map<std::string, int> anchorIndex;
    std::unordered_map<const void*, int> nodeIndex;

    bool haveFixedNode = false;
    bool haveAnchoredNode = false;
    bool allNodesAreFixed = true;

    // Bounds of the node centres while relaxing, set by execute(); wide, as the confining area
    // adds twice its border to its size.
    int64_t minx = 0, miny = 0, maxx = 0, maxy = 0;

    int maxIterations = 500;
    double repulsion = 50.0;
    double attraction = 0.3;

private:
    // Scratch copies of positions and components, so the pairwise repulsion loop walks
    // contiguous memory; kept between steps to avoid reallocating.
    std::vector<double> scratchX, scratchY;
    std::vector<int> scratchColor;

    int addNode(const Node& node);
    void moveByForce(double& x, double& y, double fx, double fy);
    void clearCanvas();

protected:
    // Moves (and, without anchors, shrinks) the finished layout into the area of scale mode.
    void fitIntoArea();
    void debugDraw(int step);

public:
    BasicSpringEmbedderLayout() = default;

    void setRepulsion(double r) { repulsion = r; }
    void setAttraction(double a) { attraction = a; }
    void setMaxIterations(int n) { maxIterations = n; }

    // A key added twice keeps referring to its first node.
    void addMovableNode(const void* key, int width, int height) override;
    void addFixedNode(const void* key, int x, int y, int width, int height) override;
    void addAnchoredNode(const void* key, const char* anchorname, int offx, int offy, int width, int height) override;
    // The target length is the given one (the default when 0 or less) plus, for each end, twice
    // the smaller of its half width and half height.
    bool addEdge(const void* key1, const void* key2, int length) override;
    // Edges to the enclosing module's border do not take part in this layout.
    void addEdgeToBorder(const void*, int) override {}
    void execute() override;
    bool getNodePosition(const void* key, int& x, int& y) override;

    // Numbers the connected components (edges taken both ways) in the order of their first node.
    virtual void computeComponents();
    // One relaxation step; answers the largest signed force component seen.
    virtual double relax();
};

#endif
