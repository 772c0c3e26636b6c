#pragma once

// One row (or column) of a CCTableView: a plain node that remembers its
// index, CC_INVALID_INDEX while it waits in the table's queue of free cells.
//
// Threads: main thread only.

#include "framework/CCNode.h"

NS_CC_EXT_BEGIN

class CCTableViewCell : public cocos2d::CCNode {
public:
    static CCTableViewCell* create();

    unsigned int getIdx() const { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // Back to no index (the table does this when it frees the cell).
    virtual void reset() { m_uIdx = CC_INVALID_INDEX; }

    bool drawsThroughBackendOnly() const override;

private:
    unsigned int m_uIdx = CC_INVALID_INDEX;
};

NS_CC_EXT_END
