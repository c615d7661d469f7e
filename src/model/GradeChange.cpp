/*
 * Edits a copy of each chosen clip's grade through the caller's function, then stores it, with a
 * neutral result becoming no grade.
 */
#include "model/GradeChange.h"

namespace lumivane {

void applyGradeChange(Project& project, const UuidSet& ids, const std::function<void(ColorGrade&)>& change) {
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) != 0; }, [&](Clip& c) {
        ColorGrade grade = c.grade.value_or(ColorGrade{});
        change(grade);
        if (grade.isIdentity()) c.grade.reset();
        else c.grade = grade;
    });
}

}  // namespace lumivane
