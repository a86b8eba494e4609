#pragma once

#include <vector>

// The heights of a long list's rows and where each row starts. A changed height, a row's top
// and the row at an offset cost a few steps through a tree of partial sums (a Fenwick tree),
// whatever the length of the list; rows inserted or removed cost one pass over plain numbers.
// A row's height is measured, or a measure gone stale (its content or width changed) that
// stands until it is measured again, or an estimate for a row never measured.
class RowHeights
{
public:
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights.at(row); }
    bool isMeasured(int row) const { return m_states.at(row) == State::measured; }
    // How far the row's top lies below the first row's top; count() gives the total height.
    int top(int row) const;
    int total() const { return top(count()); }
    // The row whose extent holds the offset; the first or last row beyond either end, -1
    // when there are no rows.
    int rowAt(int offset) const;

    // count rows, each standing at the estimate.
    void reset(int count, int estimate);
    void insert(int first, int count, int estimate);
    void remove(int first, int count);
    void setMeasured(int row, int height);
    // The row's content changed: it keeps its height until it is measured again.
    void forgetMeasure(int row);
    // The rows' width changed: every row keeps its height until it is measured again.
    void forgetMeasures();
    // Rows never measured stand at this estimate from now on.
    void estimateUnmeasured(int estimate);

private:
    enum class State : char { estimated, stale, measured };

    void changed() { m_treeValid = false; }
    void buildTree() const;

    std::vector<int> m_heights;
    std::vector<State> m_states;
    // Fenwick tree over m_heights (1-based): built again only when asked after a change of
    // the rows themselves.
    mutable std::vector<int> m_tree;
    mutable bool m_treeValid = false;
};
