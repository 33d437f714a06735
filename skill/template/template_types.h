#pragma once

// Registers the template skill's components, for skill templates and scripts to name. Once per process.
void RegisterSkillTemplateTypes();
