/*
 * Keeps each row's height in a plain vector and answers tops and offset lookups from a Fenwick
 * tree of partial sums built from it on demand. Reset, insert, remove and estimateUnmeasured only
 * mark the tree out of date, so a run of them costs a single rebuild at the next top or rowAt,
 * while setMeasured patches a tree that is up to date in place.
 */
#include "views/main/RowHeights.h"

#include <algorithm>
#include <bit>

// One linear pass: each node takes its own row's height, then hands its whole sum on to its
// parent, the node plus its lowest set bit; with four rows, nodes 1 and 3 pass to 2 and 4, and
// node 2 passes to 4, so node 4 holds all four heights.
void RowHeights::buildTree() const
{
    const std::size_t size = m_heights.size();
    m_tree.assign(size + 1, 0);
    for (std::size_t node = 1; node <= size; ++node) {
        m_tree[node] += m_heights[node - 1];
        // In unsigned arithmetic ~node + 1 is -node, so the and keeps only the lowest set bit:
        // node 6 gives 2, parent 8.
        const std::size_t parent = node + (node & (~node + 1));
        if (parent <= size)
            m_tree[parent] += m_tree[node];
    }
    m_treeValid = true;
}

int RowHeights::top(int row) const
{
    if (!m_treeValid)
        buildTree();
    int sum = 0;
    // The clamp makes a row past the end give the total and a negative row give 0. Each step
    // clears the lowest set bit: row 6 sums node 6 (rows 4 and 5) and node 4 (rows 0 to 3).
    for (std::size_t node = std::size_t(std::clamp(row, 0, count())); node > 0; node &= node - 1)
        sum += m_tree[node];
    return sum;
}

int RowHeights::rowAt(int offset) const
{
    if (m_heights.empty())
        return -1;
    if (!m_treeValid)
        buildTree();
    // The number of rows that end at or above the offset is the row that holds it.
    const std::size_t size = m_heights.size();
    std::size_t rowsAbove = 0;
    int remaining = offset;
    // Descends from the largest power of two not above the size, taking a step whenever the rows
    // it covers end at or above what remains. Heights 10, 20, 30 and offset 35: step 2 takes
    // tree[2] = 30, leaving 5; step 1 finds tree[3] = 30 > 5, so row 2 holds it. A negative offset
    // takes no step and gives row 0.
    for (std::size_t step = std::bit_floor(size); step > 0; step >>= 1) {
        if (rowsAbove + step <= size && m_tree[rowsAbove + step] <= remaining) {
            rowsAbove += step;
            remaining -= m_tree[rowsAbove];
        }
    }
    // An offset at or past the total takes every row; the min turns that into the last row.
    return int(std::min(rowsAbove, size - 1));
}

void RowHeights::reset(int count, int estimate)
{
    // A negative count gives an empty list.
    m_heights.assign(std::size_t(std::max(0, count)), estimate);
    m_states.assign(m_heights.size(), State::estimated);
    changed();
}

void RowHeights::insert(int first, int count, int estimate)
{
    m_heights.insert(m_heights.begin() + first, std::size_t(count), estimate);
    m_states.insert(m_states.begin() + first, std::size_t(count), State::estimated);
    changed();
}

void RowHeights::remove(int first, int count)
{
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + count);
    m_states.erase(m_states.begin() + first, m_states.begin() + first + count);
    changed();
}

void RowHeights::setMeasured(int row, int height)
{
    // The row counts as measured even when the height is unchanged, so a stale measure of the same
    // height is confirmed without touching the tree.
    m_states.at(row) = State::measured;
    const int difference = height - m_heights.at(row);
    if (difference == 0)
        return;
    m_heights[row] = height;
    // An out-of-date tree is rebuilt from m_heights at the next lookup, so it needs no patch here.
    if (!m_treeValid)
        return;
    // Adds the difference to every node whose range covers the row, climbing by the lowest set
    // bit: row 2 touches nodes 3, 4, 8 and so on.
    for (std::size_t node = std::size_t(row) + 1; node < m_tree.size(); node += node & (~node + 1))
        m_tree[node] += difference;
}

void RowHeights::forgetMeasure(int row)
{
    // An estimated row stays estimated; only a measure goes stale.
    if (m_states.at(row) == State::measured)
        m_states[row] = State::stale;
}

void RowHeights::forgetMeasures()
{
    for (State &state : m_states) {
        if (state == State::measured)
            state = State::stale;
    }
}

void RowHeights::estimateUnmeasured(int estimate)
{
    for (std::size_t row = 0; row < m_heights.size(); ++row) {
        // Stale and measured rows keep their heights; only rows never measured move to the new
        // estimate.
        if (m_states[row] == State::estimated)
            m_heights[row] = estimate;
    }
    changed();
}
