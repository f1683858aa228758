// One message of every voice-building schema, built through the generated
// code, with the wire forms and defaults that the schemas declare.
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/voice_building/hmm/velk/mmi_proto/global_options.pb.h"
#include "speech/tavo/voice_building/hmm/velk/mmi_proto/global_stats.pb.h"
#include "speech/tavo/voice_building/hmm/velk/mmi_proto/master_model_info.pb.h"
#include "speech/tavo/voice_building/hmm/velk/mmi_proto/model_counts.pb.h"
#include "speech/tavo/voice_building/hmm/velk/obs/observation.pb.h"
#include "speech/tavo/voice_building/hmm/velk/obs/observation_sequence.pb.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace {

// Building the string from a range keeps embedded zero bytes, which a C string literal would cut
// off.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Nothing set means nothing is written, so the empty sequence serializes to "". The -1 values are
// declared defaults, not stored values.
TEST(VelkSchemaTest, ObservationsArePackedWithDeclaredDefaults) {
  obs::ObservationSequenceProto sequence;
  EXPECT_EQ(sequence.vec_dim(), 0);
  EXPECT_EQ(sequence.frame_period(), -1);
  EXPECT_EQ(sequence.frame_period_ms(), -1);
  EXPECT_EQ(sequence.SerializeAsString(), "");

  obs::ObservationProto* vector = sequence.add_vals();
  vector->add_vals(1.0);
  vector->add_vals(2.0);
  const std::string packed = vector->SerializeAsString();
  // Two doubles give 16 packed bytes, plus tag 0x0A (field 1, length-delimited) and length 0x10,
  // for 18 bytes.
  ASSERT_EQ(packed.size(), 18u);
  EXPECT_EQ(packed.substr(0, 2), Bytes({0x0A, 0x10}));

  sequence.add_stream_widths(-1);
  // Tag 0x22 is field 4, length-delimited, so the widths are packed. A negative int32 encodes as a
  // 10-byte varint, hence length 10.
  EXPECT_EQ(sequence.SerializeAsString().substr(0, 2), Bytes({0x22, 10}));
}

TEST(VelkSchemaTest, StreamInfoIsAGroup) {
  mmi_proto::GlobalOptionsProto options;
  EXPECT_EQ(options.cov_type(), mmi_proto::GlobalOptionsProto::COV_DIAG);
  EXPECT_EQ(options.dur_type(), mmi_proto::GlobalOptionsProto::DUR_NULL);
  options.set_is_discrete(false);
  options.set_total_vector_size(40);
  options.set_cov_type(mmi_proto::GlobalOptionsProto::COV_FULL);
  options.set_dur_type(mmi_proto::GlobalOptionsProto::DUR_GEN);
  options.set_acoustic_param_type(9);
  options.set_log_mix_weights(true);
  options.set_num_streams(1);
  EXPECT_TRUE(options.IsInitialized());
  mmi_proto::GlobalOptionsProto::StreamInfo* stream = options.add_streaminfo();
  stream->set_width(13);
  // Setting only the width leaves a required StreamInfo field unset, so the whole message is
  // uninitialized until is_msd is set.
  EXPECT_FALSE(options.IsInitialized());
  stream->set_is_msd(true);
  EXPECT_EQ(stream->SerializeAsString(), Bytes({0x48, 0x0D, 0x50, 0x01}));
  const std::string wire = options.SerializeAsString();
  // The stream is a group: 0x43 is field 8 start-group (8 << 3 | 3), and 0x44 is its end-group
  // marker. The 0x48 (field 9) and 0x50 (field 10) entries sit between them.
  EXPECT_EQ(wire.substr(wire.size() - 6),
            Bytes({0x43, 0x48, 0x0D, 0x50, 0x01, 0x44}));
}

TEST(VelkSchemaTest, ModelCountsAreFixed32) {
  mmi_proto::ModelCountsProto counts;
  mmi_proto::ModelCountsProto::IdCount* pair = counts.add_model_counts();
  pair->set_id(1);
  EXPECT_FALSE(counts.IsInitialized());
  pair->set_count(2);
  // 0x0D and 0x15 are fields 1 and 2 with wire type 5, each followed by four little-endian bytes.
  EXPECT_EQ(counts.SerializeAsString(),
            Bytes({0x0A, 0x0A, 0x0D, 1, 0, 0, 0, 0x15, 2, 0, 0, 0}));
}

TEST(VelkSchemaTest, MasterModelInfoChecksOnlyOptionsAndStats) {
  mmi_proto::MasterModelInfoProto info;
  mmi_proto::ModelProto* model = info.add_models();
  model->set_ignore(false);
  // An explicitly set false is still written: 0x30 is field 6 as a varint, followed by 0.
  EXPECT_EQ(model->SerializeAsString(), Bytes({0x30, 0x00}));
  mmi_proto::MixtureProto* mixture =
      model->add_states()->add_streams()->add_mixtures();
  EXPECT_EQ(mixture->weight(), 1);
  EXPECT_EQ(mixture->gconst(), -10000000000.0);
  EXPECT_EQ(model->states(0).streams(0).weight(), 1);
  mixture->set_weight(1);
  EXPECT_EQ(mixture->SerializeAsString(),
            Bytes({0x19, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  model->mutable_tm()->add_a(0.5);
  EXPECT_TRUE(info.IsInitialized());

  mmi_proto::GlobalStatsProto* stats = info.mutable_stats();
  EXPECT_FALSE(info.IsInitialized());
  const google::protobuf::Descriptor* descriptor = stats->GetDescriptor();
  const google::protobuf::Reflection* reflection = stats->GetReflection();
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* field = descriptor->field(i);
    // Every non-repeated field of the stats message is set to 0 through reflection. This fills the
    // required fields that made `info` uninitialized once the stats were added.
    if (!field->is_repeated()) reflection->SetUInt32(stats, field, 0);
  }
  EXPECT_TRUE(info.IsInitialized());
  stats->set_num_shared_trans_mat(300);
  const std::string wire = stats->SerializeAsString();
  // 0x88 0x01 is the varint tag 136, which is field 17 as a varint, and 0xAC 0x02 is 300. Fields
  // are written in number order, so field 17 comes last here.
  EXPECT_EQ(wire.substr(wire.size() - 4), Bytes({0x88, 0x01, 0xAC, 0x02}));

  mmi_proto::MasterModelInfoProto copy;
  // The round trip through the wire form shows that the transition value survives parsing.
  ASSERT_TRUE(copy.ParseFromString(info.SerializeAsString()));
  EXPECT_EQ(copy.models(0).tm().a(0), 0.5);
}

}  // namespace
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
