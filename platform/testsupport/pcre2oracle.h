#pragma once
// PCRE2 called directly, in machine code, with no limit of steps, memory or
// stack that a search of a test's size reaches: the oracle of differential
// tests of the searches built over it.
//
// Include <pcre2.h> with PCRE2_CODE_UNIT_WIDTH 16 first.

#include <cstdint>
#include <string_view>

namespace zv::test {

class Pcre2Oracle {
public:
    Pcre2Oracle(std::u16string_view pattern, uint32_t options, uint32_t parensNestLimit = 250)
    {
        pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
        pcre2_set_parens_nest_limit(cc, parensNestLimit);
        PCRE2_SIZE offset = 0;
        code_ =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error_, &offset, cc);
        pcre2_compile_context_free(cc);
        if (!code_) return;
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        context_ = pcre2_match_context_create(nullptr);
        stack_ = pcre2_jit_stack_create(32 * 1024, 256 * 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(context_, nullptr, stack_);
        pcre2_set_match_limit(context_, UINT32_MAX);
        pcre2_set_heap_limit(context_, UINT32_MAX);
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pcre2Oracle()
    {
        pcre2_match_data_free(data_);
        pcre2_jit_stack_free(stack_);
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
    }
    Pcre2Oracle(const Pcre2Oracle&) = delete;
    Pcre2Oracle& operator=(const Pcre2Oracle&) = delete;

    // Whether the pattern compiled; else PCRE2's compile error.
    bool compiled() const { return code_ != nullptr; }
    int error() const { return error_; }

    // pcre2_match's answer for the first match in subject at or after from.
    int match(std::u16string_view subject, size_t from)
    {
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0, data_,
                           context_);
    }
    // The offsets of the last match and of its groups (pairs of them, the match first).
    const PCRE2_SIZE* offsets() const { return pcre2_get_ovector_pointer(data_); }
    uint32_t pairs() const { return pcre2_get_ovector_count(data_); }

private:
    int error_ = 0;
    pcre2_code* code_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* stack_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

}  // namespace zv::test
