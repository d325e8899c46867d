#pragma once

// Circular doubly linked lists whose nodes live inside the listed objects, so
// that joining and leaving a list never allocates. A node knows its owner; a
// node with null links is in no list. Not thread-safe: each list states who
// may touch it.

#include <cstddef>

template <class T> class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }

    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    // Links this node right after `where` (leaving any list it was in); a
    // node put after itself stays where it is.
    void InsertAfter(ListNode& where)
    {
        if (&where == this)
            return;
        RemoveFromList();
        m_Prev = &where;
        m_Next = where.m_Next;
        where.m_Next->m_Prev = this;
        where.m_Next = this;
    }

    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }
    ListNode* GetPrev() const { return m_Prev; }
    ListNode* GetNext() const { return m_Next; }

private:
    template <class> friend class List;

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

template <class T> class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    void push_front(Node& node) { node.InsertAfter(m_Root); }
    void push_back(Node& node) { node.InsertAfter(*m_Root.m_Prev); }
    Node* front() const { return empty() ? nullptr : m_Root.m_Next; }
    // Moves every node of `other`, in order, to the end of this list.
    void splice_back(List& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        last->m_Next = &m_Root;
        m_Root.m_Prev->m_Next = first;
        m_Root.m_Prev = last;
    }
    // Unlinks every node (the owners stay alive).
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    // Iteration: for (Node* n = list.begin(); n != list.end(); n = n->GetNext()).
    Node* begin() const { return m_Root.m_Next; }
    const Node* end() const { return &m_Root; }

private:
    Node m_Root;
};
