#pragma once
// A linked GLSL ES program. Needs a current GL context for its whole life.

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

namespace polyx {

class GlProgram {
public:
    /// Compiles and links the two stages; throws std::runtime_error with the driver's log
    /// (prefixed by `name`) when either fails.
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Makes the program current.
    void Use() const { glUseProgram(id_); }
    /// Location of a uniform, -1 when the driver optimised it away (setting -1 is harmless).
    /// Asked of the driver once per name, then remembered: a frame sets dozens of uniforms.
    GLint Uniform(const char* name) const;
    GLuint Id() const { return id_; }

private:
    struct Known {
        std::string name;
        GLint location;
    };
    GLuint id_ = 0;                       // linked program, owned
    mutable std::vector<Known> uniforms_; // every name asked for so far, with its location
};

}  // namespace polyx
