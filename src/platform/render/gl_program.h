#pragma once
// A linked GLSL ES program. Needs a current GL context for its whole life.

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

namespace polyx {

class GlProgram {
public:
    /// Keeps the two stages' sources, which must outlive the program (the game's are string
    /// constants). They are compiled and linked when the program is first used: a start that
    /// draws only the UI in its first frame compiles only the UI's programs before it. That first
    /// use throws std::runtime_error with the driver's log (prefixed by `name`) when either stage
    /// fails; a later use tries again. `defines` (lines of `#define`, may be empty) go into both
    /// stages right after their `#version` line: one source makes a few specialised programs.
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource, const char* defines = "");
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Makes the program current.
    void Use() const { glUseProgram(Id()); }
    /// Location of a uniform, -1 when the driver optimised it away (setting -1 is harmless).
    /// Asked of the driver once per name, then remembered: a frame sets dozens of uniforms.
    GLint Uniform(const char* name) const;
    /// The linked program, compiled and linked now if it was not yet.
    GLuint Id() const {
        if (id_ == 0) Build();
        return id_;
    }

private:
    void Build() const;

    struct Known {
        std::string name;
        GLint location;
    };
    const char* name_;
    const char* vertexSource_;
    const char* fragmentSource_;
    const char* defines_;
    mutable GLuint id_ = 0;               // linked program, owned; 0 until first used
    mutable std::vector<Known> uniforms_; // every name asked for so far, with its location
};

}  // namespace polyx
