#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Hamiltonian/KeyType.h"

namespace Vantor3::HamiltonianPauli {

// One trie node: children keyed by the whole 64-bit word of the next sequence position.
struct SequenceTreeNode {
    static constexpr size_t no_data = static_cast<size_t>(-1);

    std::unordered_map<size_t, std::unique_ptr<SequenceTreeNode>> m_children;
    size_t m_data = no_data;
    bool m_has_data = false;

    SequenceTreeNode() = default;
    SequenceTreeNode(const SequenceTreeNode& other);
    SequenceTreeNode& operator=(const SequenceTreeNode& other);
    // Keys can be millions of words long, so a path can be that deep: copying and destruction
    // walk the trie with an explicit stack instead of recursing.
    ~SequenceTreeNode();
};

// Index from word sequences (term keys) to values (term indices): one trie level per word.
class SequenceTree {
  public:
    using Sequence = std::vector<size_t>;

    SequenceTree();
    SequenceTree(const SequenceTree& other);
    SequenceTree(SequenceTree&& other);
    SequenceTree& operator=(const SequenceTree& other);
    SequenceTree& operator=(SequenceTree&& other);
    ~SequenceTree() = default;

    void insert(const Sequence& seq, size_t value);

    // True when seq is present (get_result() then gives its value). Otherwise the entry is created
    // with a pending value slot that the caller fills with set_data() before the next find-or-insert;
    // set_data() without such a slot throws std::logic_error.
    bool find_or_insert_without_data(const Sequence& seq);
    bool find_or_insert_hash_key_without_val(const KeyType& key);
    void set_data(size_t value);
    size_t get_result() const { return m_result; }

    // True when seq is present; get_result() then gives its value.
    bool find(const Sequence& seq);
    bool find(const KeyType& key);
    // The value stored under key, leaving get_result() alone, so that const callers can look up.
    std::optional<size_t> lookup(const KeyType& key) const;

    // Marks the entry absent; its nodes stay so that a returning key reuses its path.
    void delete_without_free_node(const Sequence& seq);
    void delete_hash_key_without_free_node(const KeyType& key);

    // True when a and b have the same length and both are present; values are not compared.
    bool isEqual(const Sequence& a, const Sequence& b);

    // Writes every stored entry to standard output.
    void printTree() const;
    std::string sequenceToString(const Sequence& seq) const;

  private:
    const SequenceTreeNode* findSequence(const Sequence& seq) const;
    SequenceTreeNode* findSequence(const Sequence& seq);
    SequenceTreeNode* insert_path(const Sequence& seq);

    std::unique_ptr<SequenceTreeNode> m_root;
    size_t* m_pending_data = nullptr;
    size_t m_result = 0;
};

}  // namespace Vantor3::HamiltonianPauli
