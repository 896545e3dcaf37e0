// TObject: the root of every class that passes itself as an event's Sender.
#pragma once

#include <string>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject();

    // The class's name as the class library spells it ("TForm"), without namespaces.
    std::string ClassName() const;
};
