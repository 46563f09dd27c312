// The method bodies, one function per body; methods that share their steps share a function
// and find their own constants by name in their group's table.
#pragma once

#include "dd/common/device_facts.h"
#include "dd/common/parameters.h"
#include "dd/methods/frame.h"

namespace dd::methods::bodies {

// The parameters of the index table as the bodies name them.
using P = Parameter;

// Calibrations.
void range_point(const BodyCall& call); // automatic_4mA, automatic_20mA, automatic_bias
void automatic_zero_correction(const BodyCall& call);
void sensor_trim(const BodyCall& call); // automatic_low_sensor_cal, automatic_high_sensor_cal

// Simulation and readouts.
void sim_current(const BodyCall& call);
void abort_simulation(const BodyCall& call);
void readout(const BodyCall& call); // last_diag_meth and the five other readouts
void abort_dynamic(const BodyCall& call);

// Variable actions.
void method_actualize_default_values(const BodyCall& call);
void table_point_write(const BodyCall& call); // post_edit_37, post_edit_38, post_edit_39
void post_edit_linearisation_mode(const BodyCall& call);
void unit_copy(const BodyCall& call);      // post_edit_pressure_unit_edit, post_edit_lin_units_edit
void post_read_unit(const BodyCall& call); // post_read_pressure_unit_edit, post_read_lin_units_edit
// postread_instr_and_softw_no and the post-upload hook.
void map_instr_and_softw_no(const BodyCall& call);
void backup(const BodyCall& call); // preedit_security_locking, pre_edit_display_at_04_OFFLINE
void postedit_security_locking(const BodyCall& call);
void post_edit_display_at_04_OFFLINE(const BodyCall& call);

// Download and upload hooks, and the configuration-changed flag.
void init_download(const BodyCall& call);
void pre_download(const BodyCall& call);
void post_download(const BodyCall& call);
void reset_configuration_changed_flag(const BodyCall& call);

} // namespace dd::methods::bodies
