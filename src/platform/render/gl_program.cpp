/*
 * Compiles two GLSL stages, links them and keeps the result. Id() calls Build() while id_ is 0, so
 * Use() and Uniform() both set off the build on first need. Build() assigns id_ only after a
 * successful link; a failure throws with id_ still 0, which is what lets a later use try again.
 */
#include "platform/render/gl_program.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace polyx {
namespace {

// `defines` go after the source's first line, its `#version`, which must come before anything else.
GLuint Compile(const char* name, GLenum stage, const char* source, const char* defines) {
    const GLuint shader = glCreateShader(stage);
    const char* firstLineEnd = std::strchr(source, '\n');
    // The length includes the newline, so the defines start on a line of their own: "#version 300
    // es" plus its newline gives 16. A source without a newline goes whole into the first part and
    // leaves the third empty.
    const GLint versionLength = firstLineEnd ? static_cast<GLint>(firstLineEnd - source + 1) : static_cast<GLint>(std::strlen(source));
    const char* parts[3] = {source, defines, source + versionLength};
    // A length of -1 makes GL read up to the terminating zero. The first part needs a real length
    // because the source runs on behind it.
    const GLint lengths[3] = {versionLength, -1, -1};
    glShaderSource(shader, 3, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error(std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log.data());
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource, const char* defines)
    : name_(name), vertexSource_(vertexSource), fragmentSource_(fragmentSource), defines_(defines) {}

void GlProgram::Build() const {
    const GLuint vs = Compile(name_, GL_VERTEX_SHADER, vertexSource_, defines_);
    GLuint fs = 0;
    try {
        fs = Compile(name_, GL_FRAGMENT_SHADER, fragmentSource_, defines_);
    } catch (...) {
        // Nothing else holds the vertex shader yet, so it is deleted here before the error travels
        // on.
        glDeleteShader(vs);
        throw;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // GL only flags an attached shader for deletion and frees it with the program, so this covers
    // a failed link too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(id);
        throw std::runtime_error(std::string(name_) + " program does not link: " + log.data());
    }
    id_ = id;
}

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

GLint GlProgram::Uniform(const char* name) const {
    // A program has a handful of uniforms: a scan beats hashing the name.
    for (const Known& k : uniforms_)
        if (std::strcmp(k.name.c_str(), name) == 0) return k.location;
    // A result of -1 is remembered as well, so an absent name is not asked for again.
    const GLint location = glGetUniformLocation(Id(), name);
    uniforms_.push_back({name, location});
    return location;
}

}  // namespace polyx
