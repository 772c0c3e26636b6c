#pragma once

// What an owner may decide about a text box's input before it happens. Each
// operation returns true to refuse: the attachment, the detachment, the
// insertion of a text (a typed line break arrives as "\n") or the removal
// of the last byte.
//
// Threads: main thread only.

class KX9TextBox;

class KX9TextBoxDelegate {
public:
    virtual ~KX9TextBoxDelegate() = default;

    virtual bool onTextBoxAttachWithIME(KX9TextBox* box)
    {
        (void)box;
        return false;
    }
    virtual bool onTextBoxDetachWithIME(KX9TextBox* box)
    {
        (void)box;
        return false;
    }
    virtual bool onTextBoxInsertText(KX9TextBox* box, const char* text, int length)
    {
        (void)box;
        (void)text;
        (void)length;
        return false;
    }
    virtual bool onTextBoxDeleteBackward(KX9TextBox* box, const char* deleted, int length)
    {
        (void)box;
        (void)deleted;
        (void)length;
        return false;
    }
};
