// A nested-dissection elimination order for the theta system, taken from the grid itself.
//
// Every coupling of the system joins nodes of one grid line at distance 1, or an edge node and
// the node two lines in (the one-sided flux rows); corners couple to nothing. A grid line
// therefore separates the box it crosses, unless it is the second or the last but one line,
// which the flux rows jump over. Halving boxes by such lines gives the fill of a graph
// partitioner in a few milliseconds.

#include "core/solver_internal.hpp"

#include <vector>

namespace tovelin::core {

namespace {

struct Box {
    long long row0, row1, col0, col1; // inclusive
};

class Dissection {
public:
    Dissection(long long nx, long long ny) : nx_(nx), ny_(ny), position_(static_cast<std::size_t>(nx * ny), -1) {}

    void order_corners()
    {
        for (const long long node : {0LL, nx_ - 1, (ny_ - 1) * nx_, ny_ * nx_ - 1})
            place(node);
    }

    void order(const Box& box)
    {
        const long long rows = box.row1 - box.row0 + 1;
        const long long cols = box.col1 - box.col0 + 1;
        if (rows <= 0 || cols <= 0)
            return;
        // A single line is ordered as it runs: it is a clique by the time it is eliminated.
        if (rows * cols > leaf_nodes && rows > 1 && cols > 1) {
            const bool split_rows = rows >= cols;
            const long long cut = split_rows ? separator(box.row0, box.row1, ny_) : separator(box.col0, box.col1, nx_);
            if (cut >= 0) {
                if (split_rows) {
                    order({box.row0, cut - 1, box.col0, box.col1});
                    order({cut + 1, box.row1, box.col0, box.col1});
                    order({cut, cut, box.col0, box.col1});
                } else {
                    order({box.row0, box.row1, box.col0, cut - 1});
                    order({box.row0, box.row1, cut + 1, box.col1});
                    order({box.row0, box.row1, cut, cut});
                }
                return;
            }
        }
        for (long long j = box.row0; j <= box.row1; ++j)
            for (long long i = box.col0; i <= box.col1; ++i)
                place(j * nx_ + i);
    }

    std::vector<int> take() { return std::move(position_); }

private:
    // Boxes this small are ordered row by row; their fill is negligible.
    static constexpr long long leaf_nodes = 16;

    // The line nearest the middle of lo .. hi, strictly inside, that no coupling jumps over;
    // -1 when there is none.
    static long long separator(long long lo, long long hi, long long lines)
    {
        const long long middle = lo + (hi - lo) / 2;
        for (long long offset = 0; offset <= hi - lo; ++offset) {
            for (const long long line : {middle - offset, middle + offset}) {
                if (line > lo && line < hi && line != 1 && line != lines - 2)
                    return line;
            }
        }
        return -1;
    }

    void place(long long node)
    {
        if (position_[static_cast<std::size_t>(node)] < 0)
            position_[static_cast<std::size_t>(node)] = next_++;
    }

    long long nx_;
    long long ny_;
    std::vector<int> position_;
    int next_ = 0;
};

} // namespace

std::vector<int> _grid_dissection(long long nx, long long ny)
{
    Dissection dissection(nx, ny);
    dissection.order_corners();
    dissection.order({0, ny - 1, 0, nx - 1});
    return dissection.take();
}

} // namespace tovelin::core
