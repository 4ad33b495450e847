/*
 * A trie keyed by sequences of size_t words that stores an optional size_t value at each node.
 * Each node owns its children, and the tree owns its root. Lookups that hit store the value in
 * m_result. find_or_insert_without_data marks a missing sequence and leaves m_pending_data
 * pointing at its value, so that a later set_data call fills it in. Copying, destruction and
 * printing walk the tree with explicit stacks, so a deep tree does not deepen the call stack.
 */
#include "Core/Hamiltonian/SequenceTree.h"

#include <iostream>
#include <utility>

#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3::HamiltonianPauli {

namespace {

// Deep copy of the children of source into target, walked with an explicit stack.
void copy_children(const SequenceTreeNode& source, SequenceTreeNode& target) {
    // Each stack entry pairs a source node with its already-created copy, whose children are still
    // to be filled.
    std::vector<std::pair<const SequenceTreeNode*, SequenceTreeNode*>> pending{{&source, &target}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& [word, child] : from->m_children) {
            auto copy = std::make_unique<SequenceTreeNode>();
            // Only the value is copied here; the child's own children are copied when its pair is
            // popped.
            copy->m_data = child->m_data;
            copy->m_has_data = child->m_has_data;
            pending.emplace_back(child.get(), copy.get());
            to->m_children.emplace(word, std::move(copy));
        }
    }
}

}  // namespace

SequenceTreeNode::SequenceTreeNode(const SequenceTreeNode& other)
    : m_data(other.m_data), m_has_data(other.m_has_data) {
    copy_children(other, *this);
}

SequenceTreeNode& SequenceTreeNode::operator=(const SequenceTreeNode& other) {
    if (this != &other) {
        // The whole copy is built before anything is swapped in, so a failing copy leaves this
        // node unchanged.
        SequenceTreeNode copy(other);
        m_children.swap(copy.m_children);
        m_data = copy.m_data;
        m_has_data = copy.m_has_data;
    }
    return *this;
}

SequenceTreeNode::~SequenceTreeNode() {
    // Each node taken off the stack hands its children to the stack first, so it is destroyed with
    // empty child pointers only.
    std::vector<std::unique_ptr<SequenceTreeNode>> doomed;
    const auto adopt_children = [&doomed](SequenceTreeNode& node) {
        for (auto& entry : node.m_children) {
            if (entry.second) doomed.push_back(std::move(entry.second));
        }
    };
    // Detaches the direct children first; the loop then keeps detaching grandchildren, so each
    // node's destructor runs with no children left to free.
    adopt_children(*this);
    while (!doomed.empty()) {
        std::unique_ptr<SequenceTreeNode> node = std::move(doomed.back());
        doomed.pop_back();
        adopt_children(*node);
    }
}

SequenceTree::SequenceTree() : m_root(std::make_unique<SequenceTreeNode>()) {}

SequenceTree::SequenceTree(const SequenceTree& other)
    : m_root(std::make_unique<SequenceTreeNode>(*other.m_root)), m_result(other.m_result) {}

// A moved-from tree keeps a root of its own, so it stays usable.
SequenceTree::SequenceTree(SequenceTree&& other)
    : m_root(std::exchange(other.m_root, std::make_unique<SequenceTreeNode>())),
      m_pending_data(std::exchange(other.m_pending_data, nullptr)),
      m_result(other.m_result) {}

SequenceTree& SequenceTree::operator=(const SequenceTree& other) {
    if (this != &other) {
        m_root = std::make_unique<SequenceTreeNode>(*other.m_root);
        // The pending slot pointed into the replaced tree, so it is cleared.
        m_pending_data = nullptr;
        m_result = other.m_result;
    }
    return *this;
}

SequenceTree& SequenceTree::operator=(SequenceTree&& other) {
    if (this != &other) {
        auto fresh_root = std::make_unique<SequenceTreeNode>();
        // other is left with a fresh empty root rather than a null one.
        m_root = std::exchange(other.m_root, std::move(fresh_root));
        m_pending_data = std::exchange(other.m_pending_data, nullptr);
        m_result = other.m_result;
    }
    return *this;
}

const SequenceTreeNode* SequenceTree::findSequence(const Sequence& seq) const {
    const SequenceTreeNode* node = m_root.get();
    for (const size_t word : seq) {
        const auto child = node->m_children.find(word);
        if (child == node->m_children.end()) return nullptr;
        node = child->second.get();
    }
    return node;
}

SequenceTreeNode* SequenceTree::findSequence(const Sequence& seq) {
    // Reuses the const walk; the cast is allowed because this object itself is non-const.
    return const_cast<SequenceTreeNode*>(std::as_const(*this).findSequence(seq));
}

SequenceTreeNode* SequenceTree::insert_path(const Sequence& seq) {
    SequenceTreeNode* node = m_root.get();
    for (const size_t word : seq) {
        // operator[] adds an empty entry for a new word, which is then filled with a fresh node.
        auto& child = node->m_children[word];
        if (!child) child = std::make_unique<SequenceTreeNode>();
        node = child.get();
    }
    return node;
}

void SequenceTree::insert(const Sequence& seq, size_t value) {
    SequenceTreeNode* node = insert_path(seq);
    node->m_has_data = true;
    node->m_data = value;
}

bool SequenceTree::find_or_insert_without_data(const Sequence& seq) {
    // Cleared first, so a hit leaves no slot from an earlier call behind.
    m_pending_data = nullptr;
    SequenceTreeNode* node = insert_path(seq);
    if (node->m_has_data) {
        m_result = node->m_data;
        return true;
    }
    // On a miss the node is marked as holding data right away, so a repeated call for the same
    // sequence reports a hit even before set_data runs.
    node->m_has_data = true;
    m_pending_data = &node->m_data;
    return false;
}

bool SequenceTree::find_or_insert_hash_key_without_val(const KeyType& key) {
    return find_or_insert_without_data(key.words());
}

void SequenceTree::set_data(size_t value) {
    // Only valid after a miss; the pointer is not cleared afterwards, so repeated calls keep
    // writing to the same slot.
    if (m_pending_data == nullptr) throw Errors::no_pending_slot();
    *m_pending_data = value;
}

bool SequenceTree::find(const Sequence& seq) {
    const SequenceTreeNode* node = findSequence(seq);
    if (node == nullptr || !node->m_has_data) return false;
    m_result = node->m_data;
    return true;
}

bool SequenceTree::find(const KeyType& key) { return find(key.words()); }

std::optional<size_t> SequenceTree::lookup(const KeyType& key) const {
    const SequenceTreeNode* node = findSequence(key.words());
    if (node == nullptr || !node->m_has_data) return std::nullopt;
    return node->m_data;
}

// Only the value is cleared; the nodes stay in place, so later inserts along the same path reuse
// them.
void SequenceTree::delete_without_free_node(const Sequence& seq) {
    SequenceTreeNode* node = findSequence(seq);
    if (node == nullptr) return;
    node->m_has_data = false;
    node->m_data = SequenceTreeNode::no_data;
}

void SequenceTree::delete_hash_key_without_free_node(const KeyType& key) {
    delete_without_free_node(key.words());
}

bool SequenceTree::isEqual(const Sequence& a, const Sequence& b) {
    if (a.size() != b.size()) return false;
    return find(a) && find(b);
}

void SequenceTree::printTree() const {
    struct Visit {
        const SequenceTreeNode* node;
        size_t depth;
        size_t word;  // the word leading to node from its parent
    };
    // Depth-first walk: the path is cut back to each popped node's depth and its last word is set,
    // because the previous visit may have been deeper or on a sibling branch; the root has depth 0
    // and an empty path.
    std::vector<Visit> pending{{m_root.get(), 0, 0}};
    Sequence path;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        path.resize(visit.depth);
        if (visit.depth > 0) path.back() = visit.word;
        if (visit.node->m_has_data) {
            std::cout << "seq(key):" << sequenceToString(path) << std::endl;
            std::cout << "data(val):" << visit.node->m_data << "\n";
        }
        for (const auto& [word, child] : visit.node->m_children)
            pending.push_back({child.get(), visit.depth + 1, word});
    }
}

std::string SequenceTree::sequenceToString(const Sequence& seq) const {
    std::string text;
    // Words are joined with commas, e.g. {1, 2, 3} gives "1,2,3"; an empty sequence gives "".
    for (const size_t word : seq) text += std::to_string(word) + ",";
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace Vantor3::HamiltonianPauli
