// A nested-dissection elimination order for the theta system, taken from the grid itself.
//
// Edge rows couple an edge node to interior nodes only (one or two lines in), and nothing
// couples to a corner; eliminated first, edge nodes therefore cause no fill at all, and what
// remains is the five-point interior. Its boxes are halved across their longer side, the
// separating line numbered after both halves; boxes of a few thousand nodes are ordered by
// minimum degree, which beats further halving there. Leaves come in few shapes, so each
// shape is ordered once.

#include "core/solver_internal.hpp"

#include <map>
#include <utility>
#include <vector>

namespace tovelin::core {

namespace {

struct Box {
    long long row0, row1, col0, col1; // inclusive
};

class Dissection {
public:
    Dissection(long long nx, long long ny) : nx_(nx), ny_(ny), position_(static_cast<std::size_t>(nx * ny), -1) {}

    void order_edges()
    {
        for (long long i = 0; i < nx_; ++i) {
            place(i);
            place((ny_ - 1) * nx_ + i);
        }
        for (long long j = 1; j < ny_ - 1; ++j) {
            place(j * nx_);
            place(j * nx_ + nx_ - 1);
        }
    }

    void order(const Box& box)
    {
        const long long rows = box.row1 - box.row0 + 1;
        const long long cols = box.col1 - box.col0 + 1;
        if (rows <= 0 || cols <= 0)
            return;
        if (rows * cols <= leaf_nodes) {
            const std::vector<int>& leaf = leaf_order(rows, cols);
            std::vector<long long> node_at(static_cast<std::size_t>(rows * cols));
            for (long long j = 0; j < rows; ++j)
                for (long long i = 0; i < cols; ++i)
                    node_at[static_cast<std::size_t>(leaf[static_cast<std::size_t>(j * cols + i)])]
                        = (box.row0 + j) * nx_ + box.col0 + i;
            for (const long long node : node_at)
                place(node);
            return;
        }
        if (rows >= cols) {
            const long long cut = box.row0 + rows / 2;
            order({box.row0, cut - 1, box.col0, box.col1});
            order({cut + 1, box.row1, box.col0, box.col1});
            order({cut, cut, box.col0, box.col1});
        } else {
            const long long cut = box.col0 + cols / 2;
            order({box.row0, box.row1, box.col0, cut - 1});
            order({box.row0, box.row1, cut + 1, box.col1});
            order({box.row0, box.row1, cut, cut});
        }
    }

    std::vector<int> take() { return std::move(position_); }

private:
    // Measured on the largest grid: about 124 x 124 leaves give the least fill and the fastest solve.
    static constexpr long long leaf_nodes = 16000;

    const std::vector<int>& leaf_order(long long rows, long long cols)
    {
        auto [entry, added] = leaves_.try_emplace({rows, cols});
        if (added)
            entry->second = _box_minimum_degree(rows, cols);
        return entry->second;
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
    std::map<std::pair<long long, long long>, std::vector<int>> leaves_;
};

} // namespace

std::vector<int> _grid_dissection(long long nx, long long ny)
{
    Dissection dissection(nx, ny);
    dissection.order_edges();
    dissection.order({1, ny - 2, 1, nx - 2});
    return dissection.take();
}

} // namespace tovelin::core
