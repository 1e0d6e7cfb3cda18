#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/paths/c2dPath.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "C2D/sceneSimTest.h"

namespace c2dPathTest {

using corvex::test::SceneSimTest;

class C2DPath : public SceneSimTest {
 protected:
  // A square path of side 20 around the origin with zero-weight handles.
  c2dPath* squarePath(const char* name = nullptr) {
    c2dPath* path = own<c2dPath>(name);
    path->addNode(-10, -10, 0, 0, -1);
    path->addNode(10, -10, 0, 0, -1);
    path->addNode(10, 10, 0, 0, -1);
    path->addNode(-10, 10, 0, 0, -1);
    return path;
  }
};

TEST_F(C2DPath, ArcLengthsFollowTheCurves) {
  c2dPath* path = squarePath();
  for (S32 i = 0; i < 4; ++i) {
    // Zero-weight handles make every Bezier segment the straight side.
    EXPECT_NEAR(path->getNode(i).bezierLength, 20.0f, 1e-3f) << i;
    // The Catmull-Rom curve through a square bulges out: longer than the side,
    // shorter than a quarter of the circle through the corners.
    EXPECT_GT(path->getNode(i).catmullLength, 20.01f) << i;
    EXPECT_LT(path->getNode(i).catmullLength, 22.3f) << i;
  }
  // Curve ends: t = 0 is the source node, t = 1 the destination.
  const Point2F b0 = path->bezierPoint(1, 2, 1, 0.0f), b1 = path->bezierPoint(1, 2, 1, 1.0f);
  EXPECT_NEAR(b0.x, 10, 1e-4);
  EXPECT_NEAR(b0.y, -10, 1e-4);
  EXPECT_NEAR(b1.y, 10, 1e-4);
  const Point2F c1 = path->catmullPoint(3, 0, -1, 1.0f);
  EXPECT_NEAR(c1.x, -10, 1e-4);
  EXPECT_NEAR(c1.y, -10, 1e-4);

  // Handles of weight w turn the segment into a longer curve; the handle
  // points of a node lie on opposite sides of it on its two segments.
  c2dPath* curved = own<c2dPath>();
  curved->addNode(0, 0, 0, 10, -1);
  curved->addNode(40, 0, 0, 10, -1);
  curved->addNode(40, 40, 0, 10, -1);
  const Point2F mid01 = curved->bezierPoint(0, 1, 1, 0.5f);
  const Point2F mid12 = curved->bezierPoint(1, 2, 1, 0.5f);
  // Segment 0 (even source) has both handles at +90 degrees (+y); segment 1
  // (odd source) at -90 degrees, so both pull back along the -y side.
  EXPECT_NEAR(mid01.y, 7.5f, 1e-4f);
  EXPECT_NEAR(mid12.x, 40.0f, 1e-4f);
  EXPECT_GT(curved->getNode(0).bezierLength, 40.0f);
}

TEST_F(C2DPath, InsertingRecomputesOnlyTheNeighbours) {
  c2dPath* path = own<c2dPath>();
  for (S32 i = 0; i < 6; ++i) path->addNode(F32(i * 10), F32((i % 2) * 7), F32(i * 15), 5, -1);
  const F32 staleBezier = path->getNode(4).bezierLength;  // node 4 becomes node 5 after the insert
  path->addNode(12, 30, 0, 5, 2);
  // A fresh path over the same seven nodes.
  c2dPath* fresh = own<c2dPath>();
  for (S32 i = 0; i < 7; ++i) {
    const PathNode& n = path->getNode(i);
    fresh->addNode(n.x, n.y, n.rotation, n.weight, -1);
  }
  fresh->setSize(fresh->getPhysics().getSize());  // recomputes every length
  for (S32 i : {1, 2, 3}) {
    EXPECT_FLOAT_EQ(path->getNode(i).bezierLength, fresh->getNode(i).bezierLength) << i;
    EXPECT_FLOAT_EQ(path->getNode(i).catmullLength, fresh->getNode(i).catmullLength) << i;
  }
  EXPECT_FLOAT_EQ(path->getNode(4).catmullLength, fresh->getNode(4).catmullLength);
  // Node 5 was not recomputed although its parity changed.
  EXPECT_FLOAT_EQ(path->getNode(5).bezierLength, staleBezier);
}

TEST_F(C2DPath, BoundsMoveAndResizeCarryTheNodes) {
  c2dPath* path = own<c2dPath>();
  path->addNode(5, 7, 0, 0, -1);
  EXPECT_FLOAT_EQ(path->getPhysics().getSize().x, 10.0f);
  EXPECT_FLOAT_EQ(path->getPhysics().getSize().y, 10.0f);
  EXPECT_FLOAT_EQ(path->getPhysics().getPosition().x, 5.0f);
  path->addNode(25, 8, 0, 0, -1);
  // Width 20, height raised to 4; centred on the nodes.
  EXPECT_FLOAT_EQ(path->getPhysics().getSize().x, 20.0f);
  EXPECT_FLOAT_EQ(path->getPhysics().getSize().y, 4.0f);
  EXPECT_FLOAT_EQ(path->getPhysics().getPosition().x, 15.0f);
  EXPECT_FLOAT_EQ(path->getNode(0).x, 5.0f);

  path->setSize(Point2F(40, 1));
  EXPECT_FLOAT_EQ(path->getNode(0).x, -5.0f);
  EXPECT_FLOAT_EQ(path->getNode(1).x, 35.0f);
  EXPECT_FLOAT_EQ(path->getPhysics().getSize().y, 4.0f);
  // 1,000 single-precision steps land within a few hundredths of the side.
  EXPECT_NEAR(path->getNode(0).bezierLength, 40.0f, 0.05f);

  path->setPosition(Point2F(0, 0));
  EXPECT_FLOAT_EQ(path->getNode(0).x, -20.0f);
  EXPECT_FLOAT_EQ(path->getNode(1).y, 0.5f);
}

TEST_F(C2DPath, RemovalValidatesAttachmentsAndAnEmptyPathLetsGo) {
  c2dPath* path = squarePath();
  auto* a = own<c2dSceneObject>();
  auto* b = own<c2dSceneObject>();
  path->attachObject(a, 10, 1, true, 3, -1, c2dPath::WRAP, 0, true);
  path->attachObject(b, 10, 1, true, 1, 2, c2dPath::WRAP, 0, false);
  EXPECT_FLOAT_EQ(a->getPhysics().getPosition().x, -10.0f);
  EXPECT_FLOAT_EQ(a->getPhysics().getPosition().y, 10.0f);
  EXPECT_EQ(a->getAttachedToPath(), path);

  EXPECT_EQ(path->removeNode(9), 4);  // nothing removed
  EXPECT_EQ(path->getAttachment(0).endNode, 3);  // but -1 validated into the last node
  EXPECT_EQ(path->removeNode(0), 3);
  // Indices inside the list stay; those outside move to the ends.
  EXPECT_EQ(path->getAttachment(0).startNode, 0);
  EXPECT_EQ(path->getAttachment(0).source, 2);
  EXPECT_EQ(path->getAttachment(0).endNode, 2);
  EXPECT_EQ(path->getAttachment(1).startNode, 1);
  EXPECT_EQ(path->getAttachment(1).endNode, 2);

  path->removeNode(0);
  path->removeNode(0);
  capture.clear();
  EXPECT_EQ(path->removeNode(0), 0);
  EXPECT_EQ(linesWith("c2dPath has no nodes. Detaching all objects.").size(), 1u);
  EXPECT_EQ(path->getAttachedObjectCount(), 0);
  EXPECT_EQ(a->getAttachedToPath(), nullptr);
  EXPECT_EQ(b->getAttachedToPath(), nullptr);
}

TEST_F(C2DPath, AttachingInItsSixStepsAndDetachingMovesTheLast) {
  c2dPath* path = squarePath();
  c2dPath* other = squarePath();
  auto* held = own<c2dSceneObject>();
  other->attachObject(held, 5, 1, false, 0, 0, c2dPath::WRAP, 0, false);
  held->setLinearVelocity(Point2F(3, 4));
  // Sent to the start node, then refused without a word.
  capture.clear();
  path->attachObject(held, 5, 1, false, 2, 0, c2dPath::WRAP, 0, true);
  EXPECT_FLOAT_EQ(held->getPhysics().getPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(held->getPhysics().getPosition().y, 10.0f);
  EXPECT_EQ(path->getAttachedObjectCount(), 0);
  EXPECT_TRUE(capture.lines().empty());

  path->attachObject(path, 5, 1, false, 0, 0, c2dPath::WRAP, 0, false);
  EXPECT_EQ(linesWith("c2dPath::attachObject - Can't attach to self!").size(), 1u);
  EXPECT_EQ(path->getAttachedObjectCount(), 0);

  c2dSceneObject* objects[3];
  for (c2dSceneObject*& o : objects) {
    o = own<c2dSceneObject>();
    o->setLinearVelocity(Point2F(1, 1));
    path->attachObject(o, 7, 1, true, 0, 0, c2dPath::REVERSE, 2, false);
  }
  EXPECT_FLOAT_EQ(objects[0]->getPhysics().getLinearVelocity().x, 0.0f);
  EXPECT_EQ(path->getAttachment(0).direction, -1);  // REVERSE with start = end
  EXPECT_EQ(path->getAttachment(0).currentDirection, -1);
  path->detachObject(objects[0]);
  ASSERT_EQ(path->getAttachedObjectCount(), 2);
  EXPECT_EQ(path->getAttachment(0).objectId, S32(objects[2]->getId()));
  EXPECT_EQ(path->getAttachment(1).objectId, S32(objects[1]->getId()));
  EXPECT_EQ(objects[0]->getAttachedToPath(), nullptr);
  // A deleted object leaves the list the same way.
  objects[2]->deleteObject();
  ASSERT_EQ(path->getAttachedObjectCount(), 1);
  EXPECT_EQ(path->getAttachment(0).objectId, S32(objects[1]->getId()));
  // Deleting the path lets the rest go.
  path->deleteObject();
  EXPECT_EQ(objects[1]->getAttachedToPath(), nullptr);
}

// Callbacks that tear down what the tick is walking: run under the sanitizers.
TEST_F(C2DPath, CallbacksMayDeleteDetachClearAndRemove) {
  struct Case {
    const char* name;
    const char* callback;
  };
  const Case cases[] = {
      {"delete own object", "%obj.delete();"},
      {"delete the path", "%this.delete();"},
      {"detach another", "%this.detachObject(%this.getAttachedObject(2));"},
      {"detach self then another", "%this.detachObject(%obj); %this.detachObject(%this.getAttachedObject(0));"},
      {"clear", "%this.clear();"},
      {"remove every node", "while (%this.getNodeCount() > 0) %this.removeNode(0);"},
      {"delete every object", "while (%this.getAttachedObjectCount() > 0) %this.getAttachedObject(0).delete();"},
      {"remove nodes and attach anew",
       "%this.removeNode(3); %this.removeNode(2); %n = new c2dSceneObject(); Scene.addToScene(%n);"
       " %this.attachObject(%n, 50, 1, 0, 5);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Con::evaluate("if (isObject(Scene)) Scene.delete(); new c2dSceneGraph(Scene);");
    auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Scene"));
    ASSERT_NE(scene, nullptr);
    c2dPath* path = squarePath("Walker");
    scene->addToScene(path, false);
    for (S32 i = 0; i < 4; ++i) {
      auto* o = own<c2dSceneObject>();
      scene->addToScene(o, false);
      // Fast enough to reach a node every tick.
      path->attachObject(o, 2000.0f, 1, true, i, i, c2dPath::WRAP, 1, true);
    }
    const std::string script = std::string("function Walker::onReachNode(%this, %obj, %node, %end) {") + c.callback +
                               "} function Walker::onPathFinished(%this, %obj, %node) {" + c.callback + "}";
    Con::evaluate(script.c_str());
    ticks(4);
    Con::evaluate("function Walker::onReachNode(%this, %obj, %node, %end) {}"
                  "function Walker::onPathFinished(%this, %obj, %node) {}");
    if (auto* left = dynamic_cast<c2dPath*>(Sim::findObject("Walker"))) {
      for (S32 i = 0; i < left->getAttachedObjectCount(); ++i) {
        const PathAttachment& a = left->getAttachment(i);
        EXPECT_NE(static_cast<c2dSceneObject*>(a.object), nullptr);
        EXPECT_TRUE(a.source >= 0 && a.source < std::max(left->getNodeCount(), 1));
      }
      left->deleteObject();
    }
    scene->deleteObject();
  }
}

}  // namespace c2dPathTest
