// Helpers for the model-script reader's tests.
#pragma once
#include <cstdio>
#include <string>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"

// A model stream over a text held in a temporary file.
class text_stream {
  public:
    explicit text_stream(const std::string& text) {
        s_.file = std::tmpfile();
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), s_.file);
        std::rewind(s_.file);
    }
    ~text_stream() { std::fclose(s_.file); }
    text_stream(const text_stream&) = delete;
    text_stream& operator=(const text_stream&) = delete;
    model_stream* get() { return &s_; }

  private:
    model_stream s_;
};
